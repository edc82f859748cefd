#pragma once
// Reads a test file the way the program does and reports, in Russian, what an author
// should know: the layout, fields that will be read other than intended, which totals give
// which result, and how often each result comes up when the questions are answered at
// random.

#include "randomtotals.h"
#include "reachabletotals.h"
#include "testfile/scorebands.h"

#include <QList>
#include <QString>
#include <array>

namespace orvista {

struct Finding {
    qint64 offset = -1; // of the byte it points at; -1 when it concerns the whole file
    qint64 line = 0;    // 1-based; 0 when the finding concerns the whole file
    qint64 column = 0;  // 1-based, in characters
    QString message;
};

// A question as the runner scores it: where its text stands, and the scores that its three
// options count for with where they are read, one record further on.
struct ExplainedQuestion {
    int number = 0; // the question, 1, 2, ...
    qint64 textOffset = -1;
    qint64 textLine = 0;
    QString text; // on one line and cut short, as the explanation shows it
    std::array<double, 3> scores{};
    std::array<qint64, 3> scoreOffsets{-1, -1, -1};
    std::array<qint64, 3> scoreLines{};
};

struct Explanation {
    QList<ExplainedQuestion> questions;
    // The first question record's own scores, when any is not 0: they count only for an
    // option chosen before the first press.
    bool scoresBeforeStart = false;
    ExplainedQuestion beforeStart;
    // The screen shown last before the result, whose options are never scored; number 0
    // when there is none (no closing record, or nothing shown before it).
    ExplainedQuestion wrapUp;
};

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
    Explanation explanation;        // only when asked for

    bool clean() const { return readable && findings.isEmpty() && findingsLeftOut == 0; }
};

inline constexpr qsizetype findingLimit = 1000;

// Below and above these shares under random answers a result draws a finding: practically
// nobody, or practically everybody, gets it.
inline constexpr double rareShare = 0.01;
inline constexpr double commonShare = 0.9;

struct CheckOptions {
    bool explain = false;
};

CheckReport checkTestFile(const QString& path, const CheckOptions& options = {});

} // namespace orvista
