#pragma once
// Reads a test file the way the program does and reports, in Russian, what an author
// should know: the layout, fields that will be read other than intended, which totals give
// which result, and how often each result comes up when the questions are answered at
// random.

#include "randomtotals.h"
#include "reachabletotals.h"
#include "testfile/scorebands.h"
#include "wording.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace orvista {

struct Finding {
    qint64 offset = -1; // of the byte it points at; -1 when it concerns the whole file
    qint64 line = 0;    // 1-based; 0 when the finding concerns the whole file
    qint64 column = 0;  // 1-based, in characters
    QString message;
};

// One line of the explanation: a screen as the runner scores it, where its text stands, and
// the scores that its three options count for with the lines they are read from, one record
// further on.
struct ExplainedScreen {
    enum class Kind {
        Question,    // a question and the scores of its answers
        BeforeStart, // the first screen's own scores: they count only for an option chosen
                     // before the first press
        WrapUp       // the screen shown last before the result, whose options are never scored
    };
    Kind kind = Kind::Question;
    int number = 0;             // the question, 1, 2, ...
    bool firstIsWrapUp = false; // BeforeStart: the first screen is the wrap-up already
    qint64 textLine = 0;
    ShortText text; // on one line and cut short, as the explanation shows it
    std::array<double, 3> scores{};
    std::array<qint64, 3> scoreLines{};
};

// Takes each line of the explanation as soon as the scan knows it: a question's when the
// next record gives its scores.
using ExplanationSink = std::function<void(const ExplainedScreen&)>;

struct CheckReport {
    bool readable = true;
    QString readError;
    int recordCount = 0;
    int questionCount = -3;
    QString layout;          // the records in order, as a phrase
    bool closed = false;     // a closing record was read: the program shows a result
    QList<Finding> findings; // in file order, at most `findingLimit` kept
    qint64 findingsLeftOut = 0;
    ScoreBands bands;
    bool totalsKnown = false; // false when the exact set of totals is not known
    double minimumTotal = 0;
    double maximumTotal = 0;
    QList<TotalsResult> totals;
    QString resultTexts[4];
    // Every question answered at random, each of its options alike likely.
    bool sharesKnown = false; // false when the file lacks a header or closing record
    int scoredQuestions = 0;  // questions whose answers are scored
    TotalChances chances;
    std::array<double, 5> shares{}; // [0]: no result; [1] to [4]: results 1 to 4

    bool clean() const { return readable && findings.isEmpty() && findingsLeftOut == 0; }
};

inline constexpr qsizetype findingLimit = 1000;

// Below and above these shares under random answers a result draws a finding: practically
// nobody, or practically everybody, gets it.
inline constexpr double rareShare = 0.01;
inline constexpr double commonShare = 0.9;

struct CheckOptions {
    ExplanationSink explain; // none: no explanation
};

CheckReport checkTestFile(const QString& path, const CheckOptions& options = {});

} // namespace orvista
