/*
 * Writes a table out as the bytes of a test file, one record per line. Builder goes through the
 * rows in order and writes each screen with the scores of the screen before it, since the format
 * holds an answer's scores one record late. Texts are checked for the encoding and for quotes as
 * they become fields. Problems are collected along the way, and with even one of them no bytes are
 * returned.
 */
#include "tabletotest.h"

#include "platform/files/quoted.h"
#include "testformat.h"
#include "wording.h"

#include <QStringList>
#include <optional>

namespace orvista {

namespace {

bool isBlankOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A text inside quotes reaches the next quote, so a text holding a quote can only stand as
// a bare field: one on a single line, without a comma, that begins with neither a quote nor
// a blank and ends without one (the reader drops blanks around a bare field).
bool fitsBare(const QString& text) {
    // A quote inside is fine: the text: say "yes" now. The same text starting with the quote would
    // be read as a quoted field and end at the next quote.
    return !text.isEmpty() && !text.contains(QLatin1Char(',')) &&
           !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           !text.startsWith(QLatin1Char('"')) && !isBlankOrTab(text.front()) &&
           !isBlankOrTab(text.back());
}

// The first character Windows-1251 has no byte for, or nothing.
std::optional<QString> firstNotInCodePage(const QString& text) {
    QByteArray bytes;
    // The whole text is tried first, so the search by character runs only for a text known to
    // fail.
    if (encodeAnsi(text, bytes))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units; they are tested and reported
        // together, as half a pair is no character.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!encodeAnsi(character, bytes))
            return character;
        i += length - 1;
    }
    // The text failed as a whole though each character passed alone, so all of it is named.
    return text;
}

class Builder {
public:
    Builder(const TestTable& table, TextEncoding encoding) : table_(table), encoding_(encoding) {}

    BuiltTest build() {
        // The first screen's record carries these: zeros, unless a BeforeStart row gives others.
        // If question 1 scores 1, 2, 3, its own record says 0, 0, 0 and the next record says 1, 2,
        // 3.
        std::array<FieldValue, 3> carried{FieldValue::number(0), FieldValue::number(0),
                                          FieldValue::number(0)};
        std::array<const TableRow*, RecordField::resultTexts + 1> results{};
        // A pass of its own, because the results are needed together when the first of them is
        // met, and the starting scores before the first screen.
        for (const TableRow& row : table_.rows)
            if (row.kind == RowKind::BeforeStart)
                carried = row.scores;
            else if (row.kind == RowKind::Result)
                results[size_t(row.number)] = &row;

        QStringList lines;
        bool closed = false;
        for (const TableRow& row : table_.rows) {
            switch (row.kind) {
            case RowKind::Limits:
                lines << header(row);
                break;
            case RowKind::BeforeStart:
                break;
            case RowKind::Question:
            case RowKind::WrapUp:
                lines << screen(row, carried);
                carried = row.scores; // they count for this screen's options: the next record
                break;
            case RowKind::Result:
                // All results share one closing record, written at the first result row; the
                // others add nothing.
                if (!closed)
                    lines << closing(results);
                closed = true;
                break;
            }
        }
        BuiltTest built;
        built.problems = problems_;
        // The bytes stay empty here, so a caller must look at the problems before writing a file.
        if (!problems_.isEmpty())
            return built;
        // The last record ends with a line break too.
        const QString text = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
        if (encoding_ == TextEncoding::Utf8)
            built.bytes = text.toUtf8();
        else
            encodeAnsi(text, built.bytes); // every text was checked on the way
        return built;
    }

private:
    QString header(const TableRow& row) {
        QStringList fields{inDoubleQuotes(headerMarker), QStringLiteral("0")};
        for (const FieldValue& limit : row.limits)
            fields << numberCell(limit);
        return fields.join(QLatin1Char(','));
    }

    QString screen(const TableRow& row, const std::array<FieldValue, 3>& scores) {
        // The kind of a record is told from its text alone, so a question worded like one of the
        // markers would be read as that other record.
        const RecordKind kind = kindOfText(row.text);
        if (kind != RecordKind::QuestionOrWrapUp)
            problem(row, TableColumn::Text,
                    QStringLiteral("текст %1 программа примет не за вопрос, а за %2")
                        .arg(quoteShort(row.text), kind == RecordKind::Header
                                                       ? QStringLiteral("заголовок с границами")
                                                       : QStringLiteral("итоговую запись")));
        // The positions in RecordField count from 1 and the list from 0, hence the - 1 on each.
        // Fields that nothing fills stay empty, without quotes.
        QStringList fields(TestRecord::fieldCount);
        fields[0] = text(row, TableColumn::Text, row.text);
        for (int option = 1; option <= RecordField::options; ++option) {
            fields[RecordField::optionCaption(option) - 1] =
                text(row, captionColumn(option), row.captions[size_t(option - 1)]);
            fields[RecordField::optionScore(option) - 1] = numberCell(scores[size_t(option - 1)]);
        }
        return fields.join(QLatin1Char(','));
    }

    QString closing(const std::array<const TableRow*, RecordField::resultTexts + 1>& results) {
        // Every field starts as a pair of quotes, so a result missing from the table leaves an
        // empty text in its place.
        QStringList fields(TestRecord::fieldCount, inDoubleQuotes(QString()));
        fields[0] = inDoubleQuotes(closingMarker);
        for (int r = 1; r <= RecordField::resultTexts; ++r)
            if (const TableRow* row = results[size_t(r)])
                fields[RecordField::resultText(r) - 1] = text(*row, TableColumn::Text, row->text);
        return fields.join(QLatin1Char(','));
    }

    // A text field of the test file: in double quotes, it may hold commas and line breaks.
    static QString inDoubleQuotes(const QString& text) {
        return QLatin1Char('"') + text + QLatin1Char('"');
    }

    // A text as a field; a line break in it is CR LF, as on the systems the format is from.
    QString text(const TableRow& row, TableColumn column, QString value) {
        // UTF-8 can hold any character, so only Windows-1251 needs the check. The first missing
        // character is named, with its code padded to four digits: é is U+00E9.
        if (encoding_ == TextEncoding::Windows1251)
            if (const auto missing = firstNotInCodePage(value))
                problem(row, column,
                        QStringLiteral("в кодировке Windows-1251 нет знака %1 (U+%2): "
                                       "замените его или запишите файл с --encoding utf-8")
                            .arg(quoted(*missing), QString::number(missing->toUcs4().value(0), 16)
                                                       .toUpper()
                                                       .rightJustified(4, QLatin1Char('0'))));
        // Expects line breaks as a lone LF; a CR already there would be doubled. Done before
        // fitsBare(), which refuses either character.
        value.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        // Without a quote inside, the text goes in quotes even when empty, so commas, breaks and
        // blanks at its ends are kept.
        if (!value.contains(QLatin1Char('"')))
            return inDoubleQuotes(value);
        if (!fitsBare(value))
            problem(row, column,
                    QStringLiteral("кавычку \" файл теста может хранить только в тексте без "
                                   "запятых, переносов строки и пробелов по краям: замените "
                                   "кавычки на «»"));
        // Also returned after a problem, to let the other fields be checked; build() then discards
        // the lines.
        return value;
    }

    void problem(const TableRow& row, TableColumn column, const QString& message) {
        problems_.append(problemAt(table_, row.sheetRow, column, message));
    }

    const TestTable& table_;
    const TextEncoding encoding_;
    QList<TableProblem> problems_;
};

} // namespace

// Meant for a table that readTable() gave without problems: the numbers of its results are used as
// indexes without a check.
BuiltTest testFileOf(const TestTable& table, TextEncoding encoding) {
    return Builder(table, encoding).build();
}

} // namespace orvista
