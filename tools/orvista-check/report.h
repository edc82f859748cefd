#pragma once
// The checker's report as the command prints it; the file name starts each line.

#include "checker.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvista {

QString formatReport(const QString& name, const CheckReport& report);

// A line of the explanation, in UTF-8: each question with the scores its options count for,
// the one-record-late shift resolved: «вопрос 3 (строка 12) «…»: 1 → 2, 2 → 0, 3 → 1 (баллы
// в строке 15)». Empty for the first screen's own scores when they are all 0.
QByteArray explanationLine(const QByteArray& name, const ExplainedScreen& screen);
// Scores as they were written last: the few scores of a test come again and again.
struct ScoreTexts {
    struct Text {
        std::uint64_t bits = 0; // of the score
        char text[32] = {};
        qsizetype length = 0; // 0: none yet
    };
    std::array<Text, 8> texts;
    size_t next = 0; // the one written over next
};

// The same, written at `out`, which has room for the name and 1 KiB more; returns where the
// line ends.
char* writeExplanationLine(char* out, ScoreTexts& numbers, const QByteArray& name,
                           const ExplainedScreen& screen);

// The explanation of one file written to standard output as it comes, a block at a time.
class ExplanationOutput {
public:
    explicit ExplanationOutput(const QString& name);
    ~ExplanationOutput() { flush(); }
    ExplanationOutput(const ExplanationOutput&) = delete;
    ExplanationOutput& operator=(const ExplanationOutput&) = delete;

    void add(const ExplainedScreen& screen);
    void flush();

private:
    QByteArray name_;
    qsizetype capacity_;
    std::unique_ptr<char[]> block_;
    qsizetype used_ = 0;
    ScoreTexts numbers_;
};

} // namespace orvista
