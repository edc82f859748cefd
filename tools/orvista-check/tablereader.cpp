/*
 * Turns the rows of a parsed CSV into a TestTable, gathering problems with their place in the
 * sheet instead of stopping at the first. The header row is matched first, since cells are looked
 * up through the column positions it yields; a problem there ends the reading. Each later row that
 * isn't blank then gets its kind, and the kind decides which cells are read and which must be
 * empty. Last, the order of the rows is checked as a whole and the questions are numbered.
 */
#include "tablereader.h"

#include "platform/files/quoted.h"
#include "testformat.h"
#include "wording.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace orvista {

namespace {

// Names and kinds compared as an author may type them: case, and blanks around and between
// the words, do not matter.
QString normalized(const QString& text) {
    // Blanks at the ends go and runs of them inside become one space, so "  Вопрос   3 " compares
    // as "вопрос 3".
    return text.simplified().toLower();
}

bool isBlank(const QString& cell) {
    return cell.trimmed().isEmpty();
}

// A score or a limit as spreadsheets write numbers: a decimal comma (a Russian locale) as well
// as a point, a plus or a typographic minus before it. Empty for a blank cell; nothing for one
// that is no number.
std::optional<FieldValue> cellNumber(const QString& cell) {
    QString text = cell.trimmed();
    if (text.isEmpty())
        return FieldValue();
    // Digits are required before the separator and after it, so ".5", "5," and "1e3" are refused,
    // as is "1 000" with its blank.
    static const QRegularExpression form(QStringLiteral("^[-+\u2212]?[0-9]+([.,][0-9]+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.replace(QChar(u'\u2212'), QLatin1Char('-'));
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const std::optional<double> value = parseDecimal(QStringView(text));
    if (!value)
        return std::nullopt;
    return FieldValue::number(*value);
}

// Lists the kinds from rowKinds itself, so the hint follows when a kind is added there. Results
// are named apart, as a range from 1 to the last number.
QString kindsHint() {
    QStringList kinds;
    for (const RowKind k : rowKinds)
        if (k != RowKind::Result)
            kinds << quoted(rowKindWords(k));
    const QString result = rowKindWords(RowKind::Result);
    return QStringLiteral("в первом столбце пишут %1 или %2…%3")
        .arg(kinds.join(QStringLiteral(", ")), quoted(result + QStringLiteral(" 1")),
             quoted(result + QLatin1Char(' ') + QString::number(RecordField::resultTexts)));
}

// Works for one table: the header's positions, width and unnamed columns are kept as members and
// used by every row after it. It writes straight into the caller's ReadTable, which must outlive
// it.
class Reader {
public:
    explicit Reader(ReadTable& out) : out_(out) {}

    void read(const CsvTable& csv) {
        if (!csv.error.isEmpty()) {
            // Row 0 and column -1 stand for a problem with no place in the sheet.
            out_.problems.append({0, -1, {}, csv.error});
            return;
        }
        qsizetype first = 0;
        while (first < csv.rows.size() && allBlank(csv.rows[first].cells))
            ++first;
        if (first == csv.rows.size()) {
            out_.problems.append({0, -1, {}, QStringLiteral("таблица пуста")});
            return;
        }
        // Must succeed before any row is read: a missing column stays at -1, and cell() would use
        // that as an index.
        if (!header(csv.rows[first]))
            return;
        for (qsizetype i = first + 1; i < csv.rows.size(); ++i)
            if (!allBlank(csv.rows[i].cells))
                row(csv.rows[i]);
        // Runs even when some rows had problems, so the author sees the faults in order together
        // with those in the cells. Rows whose kind was not recognised are not in the list by then.
        order();
    }

private:
    static bool allBlank(const QStringList& cells) {
        return std::all_of(cells.begin(), cells.end(), isBlank);
    }

    // For problems in one of the table's own columns. Cells outside them have no TableColumn, so
    // those problems are appended directly with their sheet column.
    void problem(int sheetRow, TableColumn column, const QString& message) {
        out_.problems.append(problemAt(out_.table, sheetRow, column, message));
    }

    // Finds the table's columns by their names; false when one is missing.
    bool header(const CsvRow& row) {
        headerRow_ = row.sheetRow;
        width_ = int(row.cells.size());
        std::array<int, tableColumnCount>& at = out_.table.sheetColumns;
        // -1 marks a column not found yet; it is what tells a repeated name from a first one and a
        // missing column from a present one.
        at.fill(-1);
        static const QRegularExpression optionName(
            QStringLiteral("^(вариант|баллы за вариант) ([0-9]+)$"));
        for (int j = 0; j < width_; ++j) {
            const QString name = normalized(row.cells[j]);
            if (name.isEmpty()) {
                unnamed_.append(j);
                continue;
            }
            bool known = false;
            for (int c = 0; c < tableColumnCount && !known; ++c) {
                if (name != normalized(columnName(static_cast<TableColumn>(c))))
                    continue;
                known = true;
                // The first column of a name is kept and the later one reported, with the letters
                // of the first.
                if (at[size_t(c)] >= 0)
                    out_.problems.append(
                        {headerRow_, j, row.cells[j],
                         QStringLiteral("такой столбец уже есть: %1").arg(columnLetters(at[c]))});
                else
                    at[size_t(c)] = j;
            }
            // Reached by option names that match no column of the table, such as "вариант 4".
            // Other unknown names are passed over without a word.
            if (!known && optionName.match(name).hasMatch())
                out_.problems.append(
                    {headerRow_, j, row.cells[j],
                     QStringLiteral("у вопроса ровно три варианта: столбцу четвёртого места нет")});
        }
        for (int c = 0; c < tableColumnCount; ++c)
            if (at[size_t(c)] < 0)
                out_.problems.append({headerRow_,
                                      -1,
                                      {},
                                      QStringLiteral("нет столбца %1")
                                          .arg(quoted(columnName(static_cast<TableColumn>(c))))});
        // A repeated name or a column for a further option fails the header too, not only a
        // missing column. The list held nothing before header() ran, so empty means this row is in
        // order.
        return out_.problems.isEmpty();
    }

    QString cell(const CsvRow& row, TableColumn column) const {
        const int j = out_.table.sheetColumns[size_t(column)];
        // A row may be shorter than the header; the cells it lacks read as empty.
        return j < row.cells.size() ? row.cells[j] : QString();
    }

    // The kind the first column names; the number of a question is its place, whatever the
    // cell says.
    std::optional<TableRow> kindOf(const CsvRow& row) {
        const QString said = cell(row, TableColumn::Kind);
        const QString kind = normalized(said);
        TableRow out;
        out.sheetRow = row.sheetRow;
        for (const RowKind k : rowKinds) {
            const QString words = normalized(rowKindWords(k));
            // What follows the kind's words must be digits only, and only numbered kinds may have
            // it. The blank before the number may be missing. A bare kind without a number matches
            // as well.
            const QString rest = kind.startsWith(words) ? kind.mid(words.size()).trimmed() : kind;
            const bool numberOnly =
                !rest.isEmpty() &&
                std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
            if (kind != words && !(isNumbered(k) && kind.startsWith(words) && numberOnly))
                continue;
            out.kind = k;
            out.number = rest.toInt();
            // A result needs a number in range, because order() and the writing of the file use it
            // as an array index. Without a number, or with one too large for an int, toInt() gives
            // 0, so the row is refused here.
            if (k != RowKind::Result || (out.number >= 1 && out.number <= RecordField::resultTexts))
                return out;
        }
        problem(row.sheetRow, TableColumn::Kind,
                said.trimmed().isEmpty()
                    ? QStringLiteral("не сказано, что это за строка: %1").arg(kindsHint())
                    : QStringLiteral("неизвестно, что это за строка: %1; %2")
                          .arg(quoteShort(said), kindsHint()));
        return std::nullopt;
    }

    void row(const CsvRow& csvRow) {
        // Cells beyond the header's width belong to no column. They are reported when filled,
        // since their contents would otherwise be lost silently.
        for (int j = width_; j < csvRow.cells.size(); ++j)
            if (!isBlank(csvRow.cells[j]))
                out_.problems.append(
                    {csvRow.sheetRow,
                     j,
                     {},
                     QStringLiteral("ячейка правее последнего столбца таблицы: у вопроса ровно "
                                    "три варианта, и у каждого свои столбцы")});
        // A column without a name is tolerated as long as it is empty; each filled cell in it is
        // reported on its own row.
        for (int j : unnamed_)
            if (j < csvRow.cells.size() && !isBlank(csvRow.cells[j]))
                out_.problems.append(
                    {csvRow.sheetRow,
                     j,
                     {},
                     QStringLiteral("у столбца нет названия в строке %1").arg(headerRow_)});
        // kindOf() has reported the problem already. Without a kind there is no telling which
        // cells the row may use, so the rest of it isn't checked.
        std::optional<TableRow> made = kindOf(csvRow);
        if (!made)
            return;
        TableRow& row = *made;
        const QString kindName = cell(csvRow, TableColumn::Kind).trimmed();
        for (int c = 1; c < tableColumnCount; ++c) {
            const auto column = static_cast<TableColumn>(c);
            const QString value = cell(csvRow, column);
            // A filled cell that the kind has no use for is reported rather than dropped, so a
            // score typed in the wrong row doesn't vanish.
            if (!usesColumn(row.kind, column)) {
                if (!isBlank(value))
                    problem(row.sheetRow, column, unusedCellMessage(row.kind, kindName));
                continue;
            }
            fill(row, column, value);
        }
        // An option may lack its caption or its score, but not both.
        if (row.kind == RowKind::Question)
            for (int option = 1; option <= RecordField::options; ++option)
                if (row.captions[size_t(option - 1)].isEmpty() &&
                    row.scores[size_t(option - 1)].isEmpty())
                    problem(row.sheetRow, captionColumn(option),
                            QStringLiteral("у вопроса три варианта, а у варианта %1 нет ни "
                                           "подписи, ни баллов")
                                .arg(option));
        out_.table.rows.append(row);
    }

    static QString unusedCellMessage(RowKind kind, const QString& kindName) {
        if (kind == RowKind::WrapUp)
            return QStringLiteral("выбор на экране завершения не засчитывается, баллов у него "
                                  "нет: баллы последнего вопроса пишут в строке этого вопроса");
        return QStringLiteral("в строке %1 этот столбец остаётся пустым: программа его не "
                              "прочтёт")
            .arg(quoted(kindName));
    }

    void fill(TableRow& row, TableColumn column, const QString& value) {
        const int c = static_cast<int>(column);
        if (column == TableColumn::Text) {
            row.text = fromCellText(value);
            return;
        }
        // The limits come after the captions and scores. Those alternate from Caption1 on: an even
        // distance is a caption, an odd one a score, and half of it the option's index. A distance
        // of 3 is the score at index 1, that is of option 2.
        const bool limit = column >= TableColumn::Limit1;
        const int i = c - static_cast<int>(TableColumn::Caption1);
        if (!limit && i % 2 == 0) {
            row.captions[size_t(i / 2)] = fromCellText(value);
            return;
        }
        // A blank cell is not a problem: it gives an empty value, which is stored as such and not
        // as 0. Only text that is no number ends here, leaving the field unset.
        const std::optional<FieldValue> number = cellNumber(value);
        if (!number) {
            problem(row.sheetRow, column,
                    QStringLiteral("%1 %2 не число")
                        .arg(limit ? QStringLiteral("граница") : QStringLiteral("оценка"),
                             quoteShort(value)));
            return;
        }
        if (limit)
            row.limits[size_t(c - static_cast<int>(TableColumn::Limit1))] = *number;
        else
            row.scores[size_t(i / 2)] = *number;
    }

    // The order of the rows as a file can hold it.
    void order() {
        QList<TableRow>& rows = out_.table.rows;
        // These point into the list itself, so no row may be added or removed while they are in
        // use.
        const TableRow* wrapUp = nullptr;
        const TableRow* beforeStart = nullptr;
        const TableRow* lastQuestion = nullptr;
        const TableRow* firstResult = nullptr;
        std::array<bool, RecordField::resultTexts + 1> results{};
        int questions = 0;
        for (TableRow& row : rows) {
            // Such a row is reported once and skipped: it neither gets a question number nor
            // counts as the wrap-up, so the checks after the loop act as if it were absent.
            if (firstResult && row.kind != RowKind::Result) {
                problem(row.sheetRow, TableColumn::Kind,
                        QStringLiteral("после строк результатов идут только они: программа "
                                       "прочтёт эту строку уже после показа результата"));
                continue;
            }
            switch (row.kind) {
            case RowKind::Limits:
                break;
            case RowKind::BeforeStart:
                if (beforeStart)
                    problem(row.sheetRow, TableColumn::Kind, twice(*beforeStart));
                beforeStart = &row;
                break;
            case RowKind::Question:
                if (wrapUp)
                    problem(row.sheetRow, TableColumn::Kind,
                            QStringLiteral("вопрос после строки «Завершение» (строка %1): "
                                           "завершение — последний экран перед результатом")
                                .arg(wrapUp->sheetRow));
                // Numbered by place: a second question marked "7" in its cell becomes 2.
                row.number = ++questions;
                lastQuestion = &row;
                break;
            case RowKind::WrapUp:
                if (wrapUp)
                    problem(row.sheetRow, TableColumn::Kind, twice(*wrapUp));
                wrapUp = &row;
                break;
            case RowKind::Result:
                // The index fits because kindOf() lets through only results from 1 to resultTexts.
                if (results[size_t(row.number)])
                    problem(row.sheetRow, TableColumn::Kind,
                            QStringLiteral("строка %1 уже есть").arg(quoted(rowKindName(row))));
                results[size_t(row.number)] = true;
                firstResult = firstResult ? firstResult : &row;
                break;
            }
        }
        // A question's scores are written into the record after it, so without a wrap-up those of
        // the last question would have no record to stand in.
        if (lastQuestion && !wrapUp)
            problem(lastQuestion->sheetRow, TableColumn::Kind,
                    QStringLiteral("после последнего вопроса нужна строка %1: баллы последнего "
                                   "вопроса программа берёт из неё")
                        .arg(quoted(rowKindWords(RowKind::WrapUp))));
        if (beforeStart && !lastQuestion && !wrapUp)
            problem(beforeStart->sheetRow, TableColumn::Kind,
                    QStringLiteral("нет ни одного вопроса, к которому эти баллы относятся"));
        // Results are all or none: a table without any passes, but a single one calls for the
        // rest.
        if (firstResult)
            for (int r = 1; r <= RecordField::resultTexts; ++r)
                if (!results[size_t(r)])
                    problem(firstResult->sheetRow, TableColumn::Kind,
                            QStringLiteral("нет строки %1")
                                .arg(quoted(rowKindWords(RowKind::Result) + u' ' +
                                            QString::number(r))));
        // Only when nothing else was said: if the rows were refused one by one, those messages
        // explain the empty list better.
        if (rows.isEmpty() && out_.problems.isEmpty())
            out_.problems.append(
                {0, -1, {}, QStringLiteral("в таблице нет ни одной строки теста")});
    }

    static QString twice(const TableRow& first) {
        return QStringLiteral("такая строка уже есть: строка %1").arg(first.sheetRow);
    }

    ReadTable& out_;
    int headerRow_ = 0;
    int width_ = 0;
    QList<int> unnamed_; // columns with an empty name in the header row
};

} // namespace

// The table may be partly filled when problems are listed, so look at the problems first.
ReadTable readTable(const CsvTable& csv) {
    ReadTable out;
    Reader(out).read(csv);
    return out;
}

} // namespace orvista
