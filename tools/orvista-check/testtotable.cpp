/*
 * Builds the rows of a test's table from its records in one forward pass, collecting notes on what
 * the table shows differently. Each record goes through TableMaker::add, where a ScoreShift tells
 * which question the record's scores belong to; they are written into the row of the screen
 * before, not the record's own. Only at the end is it known which screen was the last, so finish
 * must run once after all records, to turn that row into the wrap-up. Line breaks are unified
 * after that, over the finished rows.
 */
#include "testtotable.h"

#include "testformat.h"
#include "wording.h"

namespace orvista {

namespace {

// Writes straight into the result it is given, which must outlive it.
class TableMaker {
public:
    explicit TableMaker(TableOfTest& out) : out_(out) {}

    void add(const TestRecord& record) {
        // Counted before the check below, so records after the closing one are included and the
        // number in a note is the record's place in the file.
        ++recordNumber_;
        const RecordKind kind = kindOf(record);
        // Asked before next() sees the record, so the closing record itself still gets as far as
        // results().
        if (shift_.closed()) {
            ++recordsAfterClosing_;
            return;
        }
        const int answer = shift_.next(kind);
        switch (kind) {
        case RecordKind::Header:
            limits(record);
            break;
        case RecordKind::Closing:
            results(record);
            break;
        case RecordKind::QuestionOrWrapUp:
            screen(record, answer);
            break;
        }
    }

    void finish(bool lastCutShort) {
        QList<TableRow>& rows = out_.table.rows;
        // The last screen was added as a question like the others. It is changed before the loop
        // below, so that its empty scores are not filled with 0 as a question's are. With no
        // screen read, the index is still -1 and there is nothing to change.
        if (lastScreen_ >= 0) {
            rows[lastScreen_].kind = RowKind::WrapUp;
            rows[lastScreen_].number = 0;
        }
        for (TableRow& row : rows) {
            if (row.kind != RowKind::Question)
                continue;
            // An option with neither caption nor score reads as one left out; its score,
            // empty, counts as 0 all the same.
            for (size_t i = 0; i < row.scores.size(); ++i)
                if (row.captions[i].isEmpty() && row.scores[i].isEmpty())
                    row.scores[i] = FieldValue::number(0);
        }
        if (recordNumber_ == 0)
            out_.notes << QStringLiteral("в файле нет ни одной записи: таблица пуста, и файла по "
                                         "ней не построить");
        if (lastCutShort)
            out_.notes << QStringLiteral("запись %1 обрывается концом файла: поля, до которых она "
                                         "не дошла, в таблице взяты из записи перед ней, как их "
                                         "прочтёт программа")
                              .arg(recordNumber_);
        if (recordsAfterClosing_ > 0)
            out_.notes << QStringLiteral("записи после итоговой (%1) в таблицу не вошли: программа "
                                         "читает их уже после показа результата; в файле по "
                                         "таблице вопросов будет на столько же меньше")
                              .arg(recordsAfterClosing_);
    }

private:
    // A score or limit as the program counts it: a text that is no number counts as 0.
    FieldValue number(const TestRecord& record, int field, const QString& what) {
        // Numbers and empty fields pass through as they are; only texts need a decision.
        const FieldValue& value = record.field(field);
        if (!value.isText())
            return value;
        if (value.toText().trimmed().isEmpty())
            return FieldValue(); // "" counts as nothing, as an empty field does
        // A text that does parse is converted without a note, since the table then loses nothing
        // that counts.
        if (!parseDecimal(QStringView(value.toText()).trimmed()))
            out_.notes << QStringLiteral("запись %1, поле %2: %3 %4 не число; в таблице 0 — "
                                         "столько программа за неё засчитает")
                              .arg(recordNumber_)
                              .arg(field)
                              .arg(what, quoteShort(value.toText()));
        return FieldValue::number(value.toNumber());
    }

    void limits(const TestRecord& record) {
        TableRow row;
        row.kind = RowKind::Limits;
        for (int i = 1; i <= RecordField::bandLimits; ++i)
            row.limits[size_t(i - 1)] =
                number(record, RecordField::bandLimit(i), QStringLiteral("граница баллов"));
        out_.table.rows.append(row);
    }

    void results(const TestRecord& record) {
        // All the result rows are added even where a text is empty, so each keeps its number.
        for (int i = 1; i <= RecordField::resultTexts; ++i) {
            TableRow row;
            row.kind = RowKind::Result;
            row.number = i;
            row.text = record.field(RecordField::resultText(i)).toText();
            out_.table.rows.append(row);
        }
    }

    // `answer`: the question whose options this record's scores count for.
    void screen(const TestRecord& record, int answer) {
        std::array<FieldValue, 3> scores;
        bool anyCounts = false;
        for (int i = 1; i <= RecordField::options; ++i) {
            FieldValue& score = scores[size_t(i - 1)];
            // Read for every option whether or not the scores end up in a row, so a score that is
            // no number is noted either way.
            score = number(record, RecordField::optionScore(i), QStringLiteral("оценка"));
            anyCounts = anyCounts || score.toNumber() != 0;
        }
        QList<TableRow>& rows = out_.table.rows;
        if (answer != ScoreShift::beforeStart) {
            // The row is found by lastScreen_ and not by the question's number, because limits and
            // before-start rows shift the positions. A screen must already have been added when a
            // question is named here.
            rows[lastScreen_].scores = scores;
        } else if (anyCounts) {
            // Added ahead of this record's own row, so it stands above the question. When all the
            // scores come to 0 the row is left out, as it would change no total.
            TableRow before;
            before.kind = RowKind::BeforeStart;
            before.scores = scores;
            rows.append(before);
        }
        // The scores stay empty here and are filled in by the next screen's record. If a record's
        // scores count for question 2, the screen it shows is question 3.
        TableRow row;
        row.kind = RowKind::Question;
        row.number = answer + 1;
        row.text = record.field(1).toText();
        for (int i = 1; i <= RecordField::options; ++i)
            row.captions[size_t(i - 1)] = record.field(RecordField::optionCaption(i)).toText();
        rows.append(row);
        // An index rather than a pointer, since appending further rows may move them in memory.
        lastScreen_ = rows.size() - 1;
    }

    TableOfTest& out_;
    ScoreShift shift_;
    int recordNumber_ = 0;
    qint64 recordsAfterClosing_ = 0;
    qsizetype lastScreen_ = -1; // the row of the screen read last
};

// Line breaks inside a text as LF alone, as a spreadsheet keeps them in a cell.
void unifyLineBreaks(TestTable& table) {
    const auto unify = [](QString& text) {
        // Pairs go first: replacing single CRs before them would turn each CR LF into two line
        // breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    for (TableRow& row : table.rows) {
        unify(row.text);
        for (QString& caption : row.captions)
            unify(caption);
    }
}

} // namespace

TableOfTest tableOfTest(const QString& path) {
    TableOfTest out;
    const TestFormat::RecordsRead read = TestFormat::readRecords(path);
    if (!read.readable) {
        // The table and the notes stay empty on this path; only the error is filled in.
        out.readable = false;
        out.error = read.error;
        return out;
    }
    TableMaker maker(out);
    for (const TestRecord& record : read.records)
        maker.add(record);
    maker.finish(read.lastCutShort);
    unifyLineBreaks(out.table);
    return out;
}

} // namespace orvista
