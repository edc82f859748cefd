#include "testscan.h"

#include "findinglist.h"
#include "layoutphrase.h"
#include "linecounter.h"
#include "nearmarker.h"
#include "platform/files/inputfile.h"
#include "testfile/fieldreader.h"
#include "testfile/formatrules.h"
#include "testfile/testrecord.h"
#include "wording.h"

#include <QLocale>
#include <array>
#include <cmath>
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

// A record is taken from the read buffer whole; where it runs past the buffer, the buffer is
// refilled once first while what is left of it is under this, so that it never grows.
constexpr qsizetype refillBelow = checkerReadBuffer / 2;

class Scanner {
public:
    Scanner(const QString& path, InputFile& in, FindingList& findings,
            const ExplanationSink& explain)
        : path_(path), in_(in), findings_(findings), explain_(explain) {}

    TestScan run() {
        while (!in_.atEnd()) {
            ++scan_.records;
            const int read = readFields();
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
            const RecordKind kind = kindOfField(field(RecordField::kind), in_);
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
        explainBeforeStart(false);
        scan_.layout = layout_.text();
        return std::move(scan_);
    }

private:
    // Reads the next record into fields_ and returns the number of fields read. A record that
    // lies whole in the read buffer, as nearly all do, is taken at once and its fields seen
    // where they lie; one that runs on past the buffer, field by field, each field kept.
    int readFields() {
        int read = TestRecord::fieldCount;
        bool inBuffer =
            readFieldsInBuffer(in_, fields_) ||
            (in_.available() < refillBelow && in_.fill() && readFieldsInBuffer(in_, fields_));
        if (!inBuffer) {
            for (read = 0; read < TestRecord::fieldCount; ++read) {
                RawField& f = fields_[static_cast<size_t>(read)];
                if (!readRawField(in_, f))
                    break;
                f.keep();
            }
        }
        read_ = read;
        for (int number = 1; number <= read; ++number)
            look(number);
        // The lines of fields not reached stay those of the record before, as their values do.
        if (explain_ && !(inBuffer && onOneLine()))
            for (int number = 1; number <= read; ++number)
                fieldLines_[static_cast<size_t>(number - 1)] = lineOf(field(number));
        return read;
    }

    // For a record just taken whole from the read buffer, where it still lies: when there is no
    // line end from its first field to its last, all its fields are on the line the counting
    // has reached.
    bool onOneLine() {
        const RawField& last = field(TestRecord::fieldCount);
        if (countedOnFile_ || last.overlong)
            return false;
        const auto at = [&](qint64 offset) { return in_.begin() - (in_.position() - offset); };
        if (holdsLineEnd(at(field(1).contentStart), at(last.contentStart)))
            return false;
        fieldLines_.fill(line_);
        if (last.quoted)
            line_ += lineEndsIn(last.bytes);
        line_ += last.endsLine;
        return true;
    }

    // The line of the field's first byte after its blanks: the line ends before it are the
    // fields' own line ends and those inside their quoted texts. Past a field whose text was
    // cut at the limit, they are counted on the file itself.
    qint64 lineOf(const RawField& f) {
        if (countedOnFile_)
            return countedOnFile_->lineOf(f.contentStart);
        const qint64 line = line_;
        if (f.overlong) {
            countedOnFile_.emplace(path_);
            return line;
        }
        if (f.quoted)
            line_ += lineEndsIn(f.bytes);
        line_ += f.endsLine;
        return line;
    }

    // What a field read shows of itself, whatever its record.
    void look(int number) {
        const RawField& f = field(number);
        if (f.overlong)
            findings_.add(f.contentStart, [&] {
                return QStringLiteral("запись %1, поле %2 длиннее %3 байт: программа возьмёт "
                                      "только его начало, остальное пропустит")
                    .arg(scan_.records)
                    .arg(number)
                    .arg(QLocale(QLocale::Russian).toString(qint64(fieldByteLimit)));
            });
        // A line with nothing on it, not even blanks, is one empty field.
        if (lineStart_ && (f.first == '\r' || f.first == '\n') && f.contentStart == f.start)
            findings_.add(f.start, QStringLiteral("пустая строка: это пустое поле, и все "
                                                  "следующие поля сдвигаются на одно"));
        lineStart_ = f.endsLine;
    }

    const RawField& field(int number) const { return fields_[static_cast<size_t>(number - 1)]; }
    // As the press's record holds it: what the field read gives, or in a record cut short by
    // the end of the file, what the record before left in a field not reached.
    FieldValue value(int number) {
        if (number <= read_)
            return valueOf(field(number), in_);
        return carriedValue(number);
    }
    // The same as a score adds it; `notANumber` set for a text that reads as none.
    double score(int number, bool& notANumber) {
        const RawField& f = field(number);
        notANumber = false;
        if (number <= read_ && !f.quoted) {
            if (f.bytes.isEmpty())
                return 0;
            const double read = quickDecimalOrNan(f.bytes.data(), f.bytes.data() + f.bytes.size());
            if (!std::isnan(read))
                return read;
        }
        const FieldValue v = value(number);
        notANumber = v.isText() && !readsAsNumber(v);
        return v.toNumber();
    }

    // The values of the fields a record cut short does not reach, as the program's own reader
    // leaves them: the file is read once more for them.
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
        if (!explain_)
            return;
        // A first screen still waiting for the next one was the last before the result.
        explainBeforeStart(true);
        if (shown_.number > 0) {
            shown_.kind = ExplainedScreen::Kind::WrapUp;
            explain_(shown_);
        }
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
            bool notANumber = false;
            scores[static_cast<size_t>(option - 1)] = score(number, notANumber);
            if (notANumber)
                findings_.add(field(number).contentStart, [&] {
                    return QStringLiteral("запись %1, поле %2: оценка %3 не число; в сумме она "
                                          "даст 0")
                        .arg(scan_.records)
                        .arg(number)
                        .arg(quoteShort(value(number).toText()));
                });
        }
        scan_.totals.addRecord(answer, scores);
        if (explain_)
            explainScores(answer, scores);
    }

    // The screen on display, shown_, goes out with the scores this record gives it, and then
    // becomes this record's own screen: no line is copied on the way.
    void explainScores(int answer, const std::array<double, 3>& scores) {
        std::array<qint64, 3> scoreLines{};
        for (int option = 1; option <= RecordField::options; ++option)
            scoreLines[static_cast<size_t>(option - 1)] =
                fieldLines_[static_cast<size_t>(RecordField::optionScore(option) - 1)];
        const qint64 textLine = fieldLines_[RecordField::kind - 1];
        if (answer == ScoreShift::beforeStart) {
            // Held until the next record says whether this first screen is the wrap-up.
            beforeStart_.emplace();
            beforeStart_->kind = ExplainedScreen::Kind::BeforeStart;
            beforeStart_->number = 1;
            beforeStart_->textLine = textLine;
            shortFieldText(field(RecordField::kind), in_, beforeStart_->text);
            beforeStart_->scores = scores;
            beforeStart_->scoreLines = scoreLines;
        } else {
            explainBeforeStart(false);
            shown_.kind = ExplainedScreen::Kind::Question;
            shown_.number = answer;
            shown_.scores = scores;
            shown_.scoreLines = scoreLines;
            explain_(shown_);
        }
        // This record's own options are scored by the next one.
        shown_.number = answer + 1;
        shown_.textLine = textLine;
        shortFieldText(field(RecordField::kind), in_, shown_.text);
    }

    void explainBeforeStart(bool firstIsWrapUp) {
        if (!beforeStart_)
            return;
        beforeStart_->firstIsWrapUp = firstIsWrapUp;
        explain_(*beforeStart_);
        beforeStart_.reset();
    }

    const QString& path_;
    InputFile& in_;
    FindingList& findings_;
    const ExplanationSink& explain_;
    qint64 line_ = 1; // of the next field read, when explaining
    std::optional<LineCounter> countedOnFile_;
    std::array<qint64, TestRecord::fieldCount> fieldLines_{};
    TestScan scan_;
    Fields fields_;
    int read_ = 0;                      // fields of the record read last
    std::optional<TestRecord> carried_; // the last record, read by the program's reader
    bool lineStart_ = true;             // the next field begins a line
    LayoutPhrase layout_;
    ScoreShift shift_;
    ExplainedScreen shown_; // the question on screen, whose scores come next
    std::optional<ExplainedScreen> beforeStart_;
};

} // namespace

TestScan scanTest(const QString& path, InputFile& in, FindingList& findings,
                  const ExplanationSink& explain) {
    return Scanner(path, in, findings, explain).run();
}

} // namespace orvista
