/*
 * Puts the outcome of a check into Russian text: a report built as one string, and explanation
 * lines, one to a screen, written as UTF-8 bytes into a block bound for stdout. For the latter,
 * ExplanationOutput::add() makes sure of the room, writeExplanationLine() fills it through
 * Utf8Line and returns where it stopped, and flush() sends the block out. Utf8Line checks no
 * bounds, so whoever supplies the buffer must leave the name's size plus lineRoomBesideName free.
 * Number texts are kept in a ScoreTexts that outlives the single line, so later lines can reuse
 * them.
 */
#include "report.h"

#include "platform/files/quoted.h"
#include "testfile/fieldvalue.h"
#include "wording.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace orvista {

namespace {

QString span(double from, double to) {
    return from == to ? formatNumber(from)
                      : QStringLiteral("%1…%2").arg(formatNumber(from), formatNumber(to));
}

// The explanation is put together in UTF-8 bytes, the output's own form, where there is room
// for a whole line already: a line for each of a large test's questions costs little more
// than reading it.
class Utf8Line {
public:
    // The line owns neither the buffer nor the number texts; both must outlive it.
    Utf8Line(char* out, ScoreTexts& numbers) : p_(out), numbers_(numbers) {}
    char* end() const { return p_; }

    // For string literals: N counts the closing zero, which is not copied.
    template <size_t N> Utf8Line& operator<<(const char (&text)[N]) {
        std::memcpy(p_, text, N - 1);
        p_ += N - 1;
        return *this;
    }
    Utf8Line& operator<<(QByteArrayView bytes) {
        std::memcpy(p_, bytes.data(), static_cast<size_t>(bytes.size()));
        p_ += bytes.size();
        return *this;
    }
    Utf8Line& operator<<(const ShortText& text) { return *this << text.view(); }
    // A question's text, in the quotes of every message.
    struct Quoted {
        const ShortText& text;
    };
    Utf8Line& operator<<(const Quoted& quoted) {
        return *this << openingQuoteUtf8 << quoted.text << closingQuoteUtf8;
    }
    Utf8Line& operator<<(qint64 n) {
        if (n < 0) {
            *p_++ = '-';
            // Negating as unsigned also works for the lowest qint64, whose positive counterpart
            // does not fit the signed type.
            return *this << static_cast<std::uint64_t>(0 - static_cast<std::uint64_t>(n));
        }
        return *this << static_cast<std::uint64_t>(n);
    }
    // Two digits at a time, from the end, straight where they go.
    Utf8Line& operator<<(std::uint64_t n) {
        // The two digits of a value v below 100 stand at 2 * v.
        static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                        "25262728293031323334353637383940414243444546474849"
                                        "50515253545556575859606162636465666768697071727374"
                                        "75767778798081828384858687888990919293949596979899";
        int length = 1;
        // Twenty digits are the most 64 bits need. The length is tested first, so `reach` is not
        // compared after it has overflowed past 10^19.
        for (std::uint64_t reach = 10; length < 20 && n >= reach; reach *= 10)
            ++length;
        p_ += length;
        // p_ is already past the number while the digits fill in backwards: 1234 takes four bytes,
        // gets 34 at the end, then 12 before it.
        char* at = p_;
        while (n >= 100) {
            at -= 2;
            std::memcpy(at, pairs + 2 * (n % 100), 2);
            n /= 100;
        }
        if (n >= 10) {
            at -= 2;
            std::memcpy(at, pairs + 2 * n, 2);
        } else {
            *--at = static_cast<char>('0' + n);
        }
        return *this;
    }
    // As formatNumber writes it. The few scores of a test come again and again: the last
    // ones written are kept written.
    Utf8Line& number(double value) {
        // A whole number of up to five digits is written as such: shorter than in exponent form.
        constexpr double plainWholeBelow = 100000;
        // The size is tested first: a score past int's range must never reach the cast.
        if (std::fabs(value) < plainWholeBelow && value != 0 && value == std::trunc(value))
            return *this << qint64(value);
        // Comparing bits instead of values keeps 0 and -0 apart and lets a NaN match itself. Zero
        // does come here, as the shortcut above leaves it out.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (const ScoreTexts::Text& known : numbers_.texts)
            if (known.length > 0 && known.bits == bits)
                return *this << QByteArrayView(known.text, known.length);
        // The slots are reused in turn, so the text replaced is the one written longest ago, not
        // the one least used. A length of 0 marks a slot still empty.
        ScoreTexts::Text& fresh = numbers_.texts[numbers_.next];
        numbers_.next = (numbers_.next + 1) % numbers_.texts.size();
        fresh.bits = bits;
        const QByteArray text = formatNumber(value).toUtf8();
        // The limit keeps the copy within the slot.
        fresh.length = std::min<qsizetype>(text.size(), sizeof fresh.text);
        std::memcpy(fresh.text, text.constData(), static_cast<size_t>(fresh.length));
        return *this << QByteArrayView(fresh.text, fresh.length);
    }

private:
    char* p_;
    ScoreTexts& numbers_;
};

void scoreLines(Utf8Line& line, const ExplainedScreen& s) {
    std::array<qint64, 3> lines = s.scoreLines;
    // Sorting a copy puts equal lines side by side, so repeats can be skipped: 12, 10, 12 is
    // written as 10, 12. It also makes equal first and last entries mean that all three scores
    // share one line.
    std::sort(lines.begin(), lines.end());
    if (lines[0] == lines[2]) {
        line << "баллы в строке " << lines[0];
        return;
    }
    line << "баллы в строках " << lines[0];
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i] != lines[i - 1])
            line << ", " << lines[i];
}

// Each option's score, then in brackets the lines they stand in.
void scoresAndTheirLines(Utf8Line& line, const ExplainedScreen& s) {
    line << "1 → ";
    line.number(s.scores[0]) << ", 2 → ";
    line.number(s.scores[1]) << ", 3 → ";
    line.number(s.scores[2]) << " (";
    scoreLines(line, s);
    line << ")";
}

} // namespace

QString formatReport(const QString& name, const CheckReport& report) {
    QString out;
    const auto line = [&](const QString& text) {
        out += name + QStringLiteral(": ") + text + '\n';
    };
    // When the file could not be read, the error is the whole report.
    if (!report.readable) {
        line(QStringLiteral("ошибка: %1").arg(report.readError));
        return out;
    }
    line(QStringLiteral("записей %1, вопросов %2")
             .arg(report.recordCount)
             .arg(report.questionCount));
    if (!report.layout.isEmpty())
        line(QStringLiteral("порядок записей: %1").arg(report.layout));
    // The lowest and highest totals are shown even when the totals between them are unknown; two
    // zeros are then taken as nothing to show.
    if (report.totalsKnown || report.minimumTotal != 0 || report.maximumTotal != 0)
        line(QStringLiteral("сумма баллов от %1 до %2")
                 .arg(formatNumber(report.minimumTotal), formatNumber(report.maximumTotal)));
    for (const TotalsResult& t : report.totals) {
        // Results count from 1 and their texts from 0; a result of 0 has no text to look up.
        const QString what = t.result == 0 ? QStringLiteral("нет результата")
                                           : QStringLiteral("результат %1 %2")
                                                 .arg(t.result)
                                                 .arg(quoteShort(report.resultTexts[t.result - 1]));
        line(QStringLiteral("  %1 → %2").arg(span(t.from, t.to), what));
    }
    if (report.sharesKnown) {
        if (!report.chances.exact)
            line(QStringLiteral("доли при случайных ответах приближённые (нормальное "
                                "распределение): точный подсчёт для этого теста слишком долог"));
        // shares[0] belongs to the totals without a result, so the loop starts at 1. Results 1 to
        // 4 are listed even with no chance at all, the missing result just when it has some.
        for (int r = 1; r <= 4; ++r)
            line(QStringLiteral("  результат %1: %2 при случайных ответах")
                     .arg(r)
                     .arg(percentText(report.shares[static_cast<size_t>(r)])));
        if (report.shares[0] > 0)
            line(QStringLiteral("  нет результата: %1 при случайных ответах")
                     .arg(percentText(report.shares[0])));
    }
    for (const Finding& f : report.findings) {
        // A finding without a line number is placed at the file as a whole.
        const QString where =
            f.line > 0 ? QStringLiteral("%1:%2:%3")
                             .arg(name, QString::number(f.line), QString::number(f.column))
                       : name;
        out += QStringLiteral("%1: замечание: %2\n").arg(where, f.message);
    }
    if (report.findingsLeftOut > 0)
        line(QStringLiteral("и ещё замечаний: %1").arg(report.findingsLeftOut));
    return out;
}

// The most bytes a line takes beside the file's name: its words, a short text, three scores
// and four numbers.
constexpr qsizetype lineRoomBesideName = 1024;

QByteArray explanationLine(const QByteArray& name, const ExplainedScreen& screen) {
    // Reserved for the longest line and left unfilled; the truncation below cuts it to the bytes
    // written, which may be none.
    QByteArray out(name.size() + lineRoomBesideName, Qt::Uninitialized);
    ScoreTexts numbers;
    out.truncate(writeExplanationLine(out.data(), numbers, name, screen) - out.data());
    return out;
}

// Returns the position after the last byte written, with no closing zero. That is `out` itself for
// a start screen whose scores are all zero, where choosing early changes nothing.
char* writeExplanationLine(char* out, ScoreTexts& numbers, const QByteArray& name,
                           const ExplainedScreen& s) {
    if (s.kind == ExplainedScreen::Kind::BeforeStart && s.scores == std::array<double, 3>{})
        return out;
    Utf8Line line(out, numbers);
    line << name << ": ";
    switch (s.kind) {
    case ExplainedScreen::Kind::BeforeStart:
        // The two literals differ in length, so they decay to a pointer and go through the
        // QByteArrayView overload, not the one for arrays.
        line << (s.firstIsWrapUp ? "завершение" : "вопрос 1") << " (строка " << s.textLine << ") "
             << Utf8Line::Quoted{s.text}
             << ": баллы его собственной записи засчитываются, только если вариант выбран до "
                "начала теста: ";
        scoresAndTheirLines(line, s);
        break;
    case ExplainedScreen::Kind::Question:
        // The cast settles the overload: a plain int would suit the signed and the unsigned one
        // equally.
        line << "вопрос " << qint64(s.number) << " (строка " << s.textLine << ") "
             << Utf8Line::Quoted{s.text} << ": ";
        scoresAndTheirLines(line, s);
        break;
    case ExplainedScreen::Kind::WrapUp:
        line << "завершение (строка " << s.textLine << ") " << Utf8Line::Quoted{s.text}
             << ": выбор на этом экране не засчитывается";
        break;
    }
    line << "\n";
    return line.end();
}

// Written out in blocks of about this size.
constexpr qsizetype outputBlock = 64 * 1024;

// capacity_ is computed from name_ and block_ from capacity_, so the class must declare them in
// that order. The capacity is one block plus the longest line.
ExplanationOutput::ExplanationOutput(const QString& name)
    : name_(name.toUtf8()), capacity_(outputBlock + name_.size() + lineRoomBesideName),
      block_(new char[static_cast<size_t>(capacity_)]) {}

void ExplanationOutput::add(const ExplainedScreen& screen) {
    // Given the capacity, this comes down to used_ > outputBlock: at 65536 bytes one more line
    // still fits, at 65537 the block goes out first.
    if (used_ + name_.size() + lineRoomBesideName > capacity_)
        flush();
    used_ = writeExplanationLine(block_.get() + used_, numbers_, name_, screen) - block_.get();
}

void ExplanationOutput::flush() {
    std::fwrite(block_.get(), 1, static_cast<size_t>(used_), stdout);
    // Hands the bytes on from the C library's own buffer at once, so they do not wait there for
    // later output.
    std::fflush(stdout);
    used_ = 0;
}

} // namespace orvista
