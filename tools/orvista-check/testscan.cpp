#include "testscan.h"

#include "findinglist.h"
#include "layoutphrase.h"
#include "nearmarker.h"
#include "platform/files/inputfile.h"
#include "testfile/fieldreader.h"
#include "testfile/formatrules.h"
#include "testfile/testrecord.h"
#include "wording.h"

#include <QLocale>
#include <array>
#include <optional>

namespace orvista {

namespace {

bool readsAsNumber(const FieldValue& value) {
    return value.isNumber() ||
           (value.isText() && parseDecimal(QStringView(value.toText()).trimmed()));
}

// The fields of the record read last. As in the runner's record, a read cut short by the end
// of the file leaves the fields it did not reach as they were.
using Fields = std::array<RawField, TestRecord::fieldCount>;

class Scanner {
public:
    Scanner(const QString& path, InputFile& in, FindingList& findings, bool explain)
        : path_(path), in_(in), findings_(findings), explain_(explain) {}

    TestScan run() {
        while (!in_.atEnd()) {
            ++scan_.records;
            RecordKind kind;
            const int read = readFields(kind);
            if (read < TestRecord::fieldCount)
                findings_.add(fields_[0].contentStart, [&] {
                    return QStringLiteral("запись %1 обрывается концом файла: полей в ней %2 из 7")
                        .arg(scan_.records)
                        .arg(read);
                });
            if (scan_.closed) {
                afterClosing();
                continue;
            }
            layout_.add(kind);
            switch (kind) {
            case RecordKind::Header:
                header();
                break;
            case RecordKind::Closing:
                closing();
                break;
            case RecordKind::QuestionOrWrapUp:
                question(shift_.next(kind));
                continue;
            }
            shift_.next(kind);
        }
        scan_.layout = layout_.text();
        return std::move(scan_);
    }

private:
    // Reads the next record into fields_, its kind by field 1, and returns the number of
    // fields read; keeps the bytes of those fields only that the record's kind makes use of.
    int readFields(RecordKind& kind) {
        int read = 0;
        kind = RecordKind::QuestionOrWrapUp;
        for (; read < TestRecord::fieldCount; ++read) {
            const size_t i = static_cast<size_t>(read);
            RawField& f = fields_[i];
            dropped_[i] = read > 0 && !used(kind, read + 1);
            if (!readRawField(in_, f, dropped_[i] ? FieldBytes::Dropped : FieldBytes::Kept))
                break;
            if (read == 0 && !scan_.closed)
                kind = kindOfField(f, in_);
            if (f.overlong)
                findings_.add(f.contentStart, [&] {
                    return QStringLiteral("запись %1, поле %2 длиннее %3 байт: программа возьмёт "
                                          "только его начало, остальное пропустит")
                        .arg(scan_.records)
                        .arg(read + 1)
                        .arg(QLocale(QLocale::Russian).toString(qint64(fieldByteLimit)));
                });
            // A line with nothing on it, not even blanks, is one empty field.
            if (lineStart_ && (f.first == '\r' || f.first == '\n') && f.contentStart == f.start)
                findings_.add(f.start, QStringLiteral("пустая строка: это пустое поле, и все "
                                                      "следующие поля сдвигаются на одно"));
            lineStart_ = f.endsLine;
        }
        // Fields not reached keep what the record before left in them.
        for (size_t i = static_cast<size_t>(read); i < dropped_.size(); ++i)
            dropped_[i] = previousDropped_[i];
        previousDropped_ = dropped_;
        return read;
    }

    // Whether a record of that kind makes use of a field's value.
    bool used(RecordKind kind, int number) const {
        if (scan_.closed)
            return false;
        switch (kind) {
        case RecordKind::Header:
            return number >= RecordField::bandLimit(1);
        case RecordKind::Closing:
            return number <= RecordField::resultText(RecordField::resultTexts);
        case RecordKind::QuestionOrWrapUp:
            break;
        }
        for (int option = 1; option <= RecordField::options; ++option)
            if (number == RecordField::optionScore(option))
                return true;
        return false;
    }

    const RawField& field(int number) const { return fields_[static_cast<size_t>(number - 1)]; }
    FieldValue value(int number) {
        if (!dropped_[static_cast<size_t>(number - 1)])
            return valueOf(field(number), in_);
        return carriedValue(number);
    }

    // A record cut short by the end of the file keeps, in the fields it does not reach, the
    // values of the record before. Where their bytes were not kept, the program's own reader
    // reads the file once more for them.
    FieldValue carriedValue(int number) {
        if (!carried_) {
            carried_.emplace();
            OpenStatus status = OpenStatus::Failed;
            if (auto again = InputFile::open(path_, status, EncodingDetection::Lazy))
                while (!again->atEnd() && readRecord(*again, *carried_)) {
                }
        }
        return carried_->field(number);
    }

    void afterClosing() {
        if (scan_.firstAfterClosing < 0)
            scan_.firstAfterClosing = field(RecordField::kind).contentStart;
        ++scan_.recordsAfterClosing;
    }

    void header() {
        if (scan_.records != 1)
            findings_.add(field(RecordField::kind).contentStart, [&] {
                return QStringLiteral("запись %1 — заголовок «Ответ», а он должен быть первой "
                                      "записью; границы баллов будут заменены посреди теста")
                    .arg(scan_.records);
            });
        scan_.headerOffset = field(RecordField::kind).contentStart;
        double limits[RecordField::bandLimits] = {};
        for (int limit = 1; limit <= RecordField::bandLimits; ++limit) {
            const int i = RecordField::bandLimit(limit);
            const FieldValue v = value(i);
            limits[limit - 1] = v.toNumber();
            if (!readsAsNumber(v))
                findings_.add(field(i).contentStart, [&] {
                    return QStringLiteral("заголовок, поле %1: граница баллов %2 не число")
                        .arg(i)
                        .arg(v.isEmpty() ? QStringLiteral("пуста") : quoteShort(v.toText()));
                });
        }
        scan_.bands = {limits[0], limits[1], limits[2], limits[3], limits[4]};
    }

    void closing() {
        scan_.closed = true;
        for (int result = 1; result <= RecordField::resultTexts; ++result) {
            const int i = RecordField::resultText(result);
            QString& text = scan_.resultTexts[result - 1];
            text = value(i).toText();
            if (text.trimmed().isEmpty())
                findings_.add(field(i).contentStart, [&] {
                    return QStringLiteral("итоговая запись: текст результата %1 пуст").arg(result);
                });
        }
        if (explain_)
            scan_.explanation.wrapUp = shown_;
    }

    // `answer`: the question whose options this record's scores count for.
    void question(int answer) {
        if (const QString* marker = nearlyMatchedMarker(field(RecordField::kind), in_))
            findings_.add(field(RecordField::kind).contentStart, [&] {
                return QStringLiteral("запись %1: поле 1 %2 похоже на метку %3, но не совпадает "
                                      "с ней точно (регистр, пробелы или кавычки); программа "
                                      "примет запись за вопрос")
                    .arg(scan_.records)
                    .arg(quoteShort(value(RecordField::kind).toText()), quoteShort(*marker));
            });
        std::array<double, RecordField::options> scores{};
        for (int option = 1; option <= RecordField::options; ++option) {
            const int number = RecordField::optionScore(option);
            const FieldValue v = value(number);
            scores[static_cast<size_t>(option - 1)] = v.toNumber();
            if (v.isText() && !readsAsNumber(v))
                findings_.add(field(number).contentStart, [&] {
                    return QStringLiteral("запись %1, поле %2: оценка %3 не число; в сумме она "
                                          "даст 0")
                        .arg(scan_.records)
                        .arg(number)
                        .arg(quoteShort(v.toText()));
                });
        }
        scan_.totals.addRecord(answer, scores);
        if (explain_)
            explainScores(answer, scores);
    }

    void explainScores(int answer, const std::array<double, 3>& scores) {
        ExplainedQuestion scored = shown_;
        scored.number = answer;
        scored.scores = scores;
        for (int option = 1; option <= RecordField::options; ++option)
            scored.scoreOffsets[static_cast<size_t>(option - 1)] =
                field(RecordField::optionScore(option)).contentStart;
        Explanation& e = scan_.explanation;
        if (answer != ScoreShift::beforeStart) {
            e.questions.append(scored);
        } else if (scores != std::array<double, 3>{}) {
            e.scoresBeforeStart = true;
            e.beforeStart = scored;
            e.beforeStart.number = 1;
            e.beforeStart.textOffset = field(RecordField::kind).contentStart;
            e.beforeStart.text = shortText(value(RecordField::kind).toText());
        }
        // This record's own options are scored by the next one.
        shown_ = {};
        shown_.number = answer + 1;
        shown_.textOffset = field(RecordField::kind).contentStart;
        shown_.text = shortText(value(RecordField::kind).toText());
    }

    const QString& path_;
    InputFile& in_;
    FindingList& findings_;
    const bool explain_;
    TestScan scan_;
    Fields fields_;
    std::array<bool, TestRecord::fieldCount> dropped_{}; // read without their bytes
    std::array<bool, TestRecord::fieldCount> previousDropped_{};
    std::optional<TestRecord> carried_; // the last record, read by the program's reader
    bool lineStart_ = true;             // the next field begins a line
    LayoutPhrase layout_;
    ScoreShift shift_;
    ExplainedQuestion shown_; // the question on screen, whose scores come next
};

} // namespace

TestScan scanTest(const QString& path, InputFile& in, FindingList& findings, bool explain) {
    return Scanner(path, in, findings, explain).run();
}

} // namespace orvista
