#include "checker.h"

#include "platform/inputfile.h"
#include "reachabletotals.h"
#include "testfile/fieldreader.h"
#include "testfile/scorebands.h"
#include "testfile/testrecord.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace orvista {

namespace {

// Line starts of the file, with the same line ends as the reader: CR LF, LF or CR.
class LineTable {
public:
    LineTable(const QByteArray& bytes, TextEncoding encoding) : bytes_(bytes), encoding_(encoding) {
        starts_.push_back(0);
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char c = bytes[i];
            if (c == '\r') {
                if (i + 1 < n && bytes[i + 1] == '\n')
                    ++i;
                starts_.push_back(i + 1);
            } else if (c == '\n') {
                starts_.push_back(i + 1);
            }
        }
    }

    std::pair<qint64, qint64> at(qint64 offset) const {
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
        const qint64 line = it - starts_.begin();
        const qint64 start = *(it - 1);
        qint64 column = 1;
        for (qint64 i = start; i < offset && i < bytes_.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes_[i]);
            if (encoding_ == TextEncoding::Windows1251 || (b & 0xC0) != 0x80)
                ++column;
        }
        if (line == 1 && encoding_ == TextEncoding::Utf8 && bytes_.startsWith(utf8Bom))
            column = std::max<qint64>(1, column - 1);
        return {line, column};
    }

    bool isLineStart(qint64 offset) const {
        return std::binary_search(starts_.begin(), starts_.end(), offset);
    }

private:
    const QByteArray& bytes_;
    TextEncoding encoding_;
    std::vector<qint64> starts_;
};

QString normalisedMarker(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('"'));
    return s.simplified().toLower();
}

QString quoteShort(const QString& text) {
    QString s = text.simplified();
    if (s.size() > 40)
        s = s.left(37) + QStringLiteral("...");
    return QStringLiteral("«") + s + QStringLiteral("»");
}

QString numberText(double v) {
    return formatNumber(v);
}

struct FieldAt {
    FieldValue value;
    qint64 offset = 0; // first byte of the field after its leading blanks
};

class Checker {
public:
    Checker(const QByteArray& bytes, CheckReport& report, TextEncoding encoding)
        : bytes_(bytes), lines_(bytes, encoding), report_(report) {}

    void add(qint64 offset, const QString& message) {
        if (report_.findings.size() >= findingLimit) {
            ++report_.findingsLeftOut;
            return;
        }
        Finding f;
        if (offset >= 0) {
            const auto [line, column] = lines_.at(offset);
            f.line = line;
            f.column = column;
        }
        f.message = message;
        report_.findings.append(f);
    }

    qint64 fieldStart(qint64 offset) const {
        while (offset < bytes_.size() && (bytes_[offset] == ' ' || bytes_[offset] == '\t'))
            ++offset;
        return offset;
    }

    bool isEmptyLine(qint64 offset) const {
        if (!lines_.isLineStart(offset) || offset >= bytes_.size())
            return false;
        const char c = bytes_[offset];
        return c == '\r' || c == '\n';
    }

private:
    const QByteArray& bytes_;
    LineTable lines_;
    CheckReport& report_;
};

void checkScore(Checker& checker, const FieldAt& f, int fieldNumber, int recordNumber) {
    if (f.value.isText() && !parseDecimal(QStringView(f.value.toText()).trimmed()))
        checker.add(f.offset,
                    QStringLiteral("запись %1, поле %2: оценка %3 не число; в сумме она даст 0")
                        .arg(recordNumber)
                        .arg(fieldNumber)
                        .arg(quoteShort(f.value.toText())));
}

void checkMarkerNearMiss(Checker& checker, const FieldAt& f, int recordNumber) {
    const QString text = f.value.toText();
    for (const QString& marker : {headerMarker, closingMarker}) {
        if (text != marker && normalisedMarker(text) == normalisedMarker(marker))
            checker.add(f.offset, QStringLiteral("запись %1: поле 1 %2 похоже на метку %3, но "
                                                 "не совпадает с ней точно (регистр, пробелы или "
                                                 "кавычки); программа примет запись за вопрос")
                                      .arg(recordNumber)
                                      .arg(quoteShort(text))
                                      .arg(quoteShort(marker)));
    }
}

QString questionsPhrase(int n) {
    const int mod10 = n % 10;
    const int mod100 = n % 100;
    QString word;
    if (mod10 == 1 && mod100 != 11)
        word = QStringLiteral("вопрос");
    else if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        word = QStringLiteral("вопроса");
    else
        word = QStringLiteral("вопросов");
    return QStringLiteral("%1 %2").arg(n).arg(word);
}

// Splits each reachable range where a limit makes the selected result change.
QList<TotalsResult> mapTotals(const QList<ReachableTotals::Range>& ranges, double step,
                              const ScoreBands& bands) {
    const double limits[] = {bands.band1Upper, bands.band2Lower, bands.band2Upper, bands.band3Lower,
                             bands.band3Upper};
    QList<TotalsResult> out;
    auto push = [&](double from, double to, int result) {
        if (!out.isEmpty() && out.back().result == result &&
            std::abs(out.back().to + step - from) < step * 1e-6)
            out.back().to = to;
        else
            out.append({from, to, result});
    };
    for (const auto& r : ranges) {
        std::vector<double> cuts;
        for (double l : limits)
            if (l >= r.from && l <= r.to)
                cuts.push_back(l);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        double pos = r.from;
        auto emitUpTo = [&](double end) { // totals from pos up to below `end`
            if (pos >= end)
                return;
            const double n = std::ceil((end - pos) / step - 1e-9) - 1; // last multiple below end
            const double last = pos + n * step;
            if (n >= 0)
                push(pos, last, selectedResult(pos, bands));
            pos = last + step;
        };
        for (double cut : cuts) {
            emitUpTo(cut);
            const double k = (cut - r.from) / step;
            if (std::abs(k - std::round(k)) < 1e-9) { // the limit itself is a reachable total
                push(cut, cut, selectedResult(cut, bands));
                pos = cut + step;
            } else {
                pos = r.from + std::ceil(k) * step;
            }
        }
        if (pos <= r.to + step * 1e-9) {
            const double last = r.to;
            push(pos, last, selectedResult(pos, bands));
        }
    }
    return out;
}

} // namespace

CheckReport checkTestFile(const QString& path) {
    CheckReport report;
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        report.readable = false;
        report.readError = QStringLiteral("это папка, а не файл");
        return report;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        report.readable = false;
        report.readError = QFileInfo::exists(path) ? QStringLiteral("файл не удаётся прочитать")
                                                   : QStringLiteral("файл не найден");
        return report;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    OpenStatus status = OpenStatus::Failed;
    auto in = InputFile::open(path, status, EncodingDetection::AtOpen);
    if (!in) {
        report.readable = false;
        report.readError = describe(status);
        return report;
    }
    Checker checker(bytes, report, in->encoding());

    ReachableTotals totals;
    ScoreBands bands;
    bool haveHeader = false;
    bool haveClosing = false;
    qint64 recordsAfterClosing = 0;
    qint64 firstAfterClosing = -1;
    QList<QString> layout;
    qint64 questionRun = 0; // question or wrap-up records in a row, for the layout phrase
    // Before the closing record the last of a run of questions is the wrap-up screen.
    auto flushRun = [&](bool beforeClosing) {
        if (questionRun > 0 && beforeClosing) {
            layout.append(questionsPhrase(static_cast<int>(questionRun - 1)));
            layout.append(QStringLiteral("завершение"));
        } else if (questionRun > 0) {
            layout.append(questionsPhrase(static_cast<int>(questionRun)));
        }
        questionRun = 0;
    };

    int recordNumber = 0;
    while (!in->atEnd()) {
        ++recordNumber;
        FieldAt fields[TestRecord::fieldCount];
        int read = 0;
        for (; read < TestRecord::fieldCount; ++read) {
            const qint64 offset = checker.fieldStart(in->position());
            if (in->atEnd())
                break;
            if (checker.isEmptyLine(in->position()))
                checker.add(in->position(),
                            QStringLiteral("пустая строка: это пустое поле, и все следующие поля "
                                           "сдвигаются на одно"));
            auto value = readField(*in);
            if (!value)
                break;
            fields[read] = {std::move(*value), offset};
        }
        const qint64 recordStart = fields[0].offset;
        if (read < TestRecord::fieldCount) {
            checker.add(recordStart,
                        QStringLiteral("запись %1 обрывается концом файла: полей в ней %2 из 7")
                            .arg(recordNumber)
                            .arg(read));
        }
        if (haveClosing) {
            if (firstAfterClosing < 0)
                firstAfterClosing = recordStart;
            ++recordsAfterClosing;
            continue;
        }
        const RecordKind kind = kindOfText(fields[0].value.toText());
        if (kind == RecordKind::Header) {
            flushRun(false);
            layout.append(QStringLiteral("заголовок"));
            if (recordNumber != 1)
                checker.add(recordStart, QStringLiteral("запись %1 — заголовок «Ответ», а он "
                                                        "должен быть первой записью; границы "
                                                        "баллов будут заменены посреди теста")
                                             .arg(recordNumber));
            haveHeader = true;
            for (int i = 3; i <= 7; ++i) {
                const FieldAt& f = fields[i - 1];
                if (!f.value.isNumber() &&
                    !(f.value.isText() && parseDecimal(QStringView(f.value.toText()).trimmed())))
                    checker.add(f.offset,
                                QStringLiteral("заголовок, поле %1: граница баллов %2 не число")
                                    .arg(i)
                                    .arg(f.value.isEmpty() ? QStringLiteral("пуста")
                                                           : quoteShort(f.value.toText())));
            }
            bands = {fields[2].value.toNumber(), fields[3].value.toNumber(),
                     fields[4].value.toNumber(), fields[5].value.toNumber(),
                     fields[6].value.toNumber()};
        } else if (kind == RecordKind::Closing) {
            flushRun(true);
            layout.append(QStringLiteral("итог"));
            haveClosing = true;
            for (int i = 0; i < 4; ++i) {
                report.resultTexts[i] = fields[i + 1].value.toText();
                if (report.resultTexts[i].trimmed().isEmpty())
                    checker.add(
                        fields[i + 1].offset,
                        QStringLiteral("итоговая запись: текст результата %1 пуст").arg(i + 1));
            }
        } else {
            ++questionRun;
            checkMarkerNearMiss(checker, fields[0], recordNumber);
            for (int i : {3, 5, 7})
                checkScore(checker, fields[i - 1], i, recordNumber);
            if (haveHeader)
                totals.addRecord(fields[2].value.toNumber(), fields[4].value.toNumber(),
                                 fields[6].value.toNumber());
        }
    }
    flushRun(false);

    report.recordCount = recordNumber;
    report.questionCount = questionCountOf(recordNumber);
    report.layout = layout.join(QStringLiteral(", "));
    if (in->readFailed()) {
        report.readable = false;
        report.readError = QStringLiteral("ошибка чтения файла");
        return report;
    }

    if (recordNumber == 0) {
        checker.add(-1, QStringLiteral("файл пуст"));
        return report;
    }
    if (!haveHeader)
        checker.add(0, QStringLiteral("нет заголовка «Ответ»: границы баллов не заданы"));
    if (!haveClosing)
        checker.add(-1, QStringLiteral("нет итоговой записи «Теперь можно нажать Ответ»: "
                                       "результат не будет показан"));
    if (recordsAfterClosing > 0)
        checker.add(firstAfterClosing,
                    QStringLiteral("после итоговой записи есть ещё записи (%1): программа прочтёт "
                                   "их уже после показа результата")
                        .arg(recordsAfterClosing));
    if (!haveHeader || !haveClosing)
        return report;

    if (!limitsAscending(bands))
        checker.add(0, QStringLiteral("границы баллов не по возрастанию (нужно: поле 3 ≤ поле 4 "
                                      "< поле 5 ≤ поле 6 < поле 7): %1, %2, %3, %4, %5")
                           .arg(numberText(bands.band1Upper), numberText(bands.band2Lower),
                                numberText(bands.band2Upper), numberText(bands.band3Lower),
                                numberText(bands.band3Upper)));

    report.minimumTotal = totals.minimum();
    report.maximumTotal = totals.maximum();
    const auto ranges = totals.ranges();
    if (!ranges)
        return report;
    report.totalsKnown = true;
    report.totals = mapTotals(*ranges, totals.step(), bands);

    bool selected[5] = {};
    for (const TotalsResult& t : report.totals) {
        selected[t.result] = true;
        if (t.result == 0)
            checker.add(-1,
                        QStringLiteral("суммы %1 не выбирают ни одного результата: программа "
                                       "покажет «Теперь можно нажать Ответ»")
                            .arg(t.from == t.to ? numberText(t.from)
                                                : QStringLiteral("от %1 до %2")
                                                      .arg(numberText(t.from), numberText(t.to))));
    }
    for (int r = 1; r <= 4; ++r)
        if (!selected[r])
            checker.add(
                -1, QStringLiteral("результат %1 не выбирается ни при какой сумме баллов").arg(r));
    return report;
}

QString formatReport(const QString& name, const CheckReport& report) {
    QString out;
    if (!report.readable) {
        out += QStringLiteral("%1: ошибка: %2\n").arg(name, report.readError);
        return out;
    }
    out += QStringLiteral("%1: записей %2, вопросов %3\n")
               .arg(name)
               .arg(report.recordCount)
               .arg(report.questionCount);
    if (!report.layout.isEmpty())
        out += QStringLiteral("%1: порядок записей: %2\n").arg(name, report.layout);
    if (report.totalsKnown || report.minimumTotal != 0 || report.maximumTotal != 0)
        out += QStringLiteral("%1: сумма баллов от %2 до %3\n")
                   .arg(name, numberText(report.minimumTotal), numberText(report.maximumTotal));
    for (const TotalsResult& t : report.totals) {
        const QString span =
            t.from == t.to ? numberText(t.from)
                           : QStringLiteral("%1…%2").arg(numberText(t.from), numberText(t.to));
        const QString what = t.result == 0 ? QStringLiteral("нет результата")
                                           : QStringLiteral("результат %1 %2")
                                                 .arg(t.result)
                                                 .arg(quoteShort(report.resultTexts[t.result - 1]));
        out += QStringLiteral("%1:   %2 → %3\n").arg(name, span, what);
    }
    for (const Finding& f : report.findings) {
        const QString where =
            f.line > 0 ? QStringLiteral("%1:%2:%3").arg(name).arg(f.line).arg(f.column) : name;
        out += QStringLiteral("%1: замечание: %2\n").arg(where, f.message);
    }
    if (report.findingsLeftOut > 0)
        out += QStringLiteral("%1: и ещё замечаний: %2\n").arg(name).arg(report.findingsLeftOut);
    return out;
}

} // namespace orvista
