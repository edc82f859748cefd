#pragma once
// Reads a test file the way the program does and reports, in Russian, what an author
// should know: the layout, fields that will be read other than intended, and which totals
// give which result.

#include <QList>
#include <QString>

namespace orvista {

struct Finding {
    qint64 line = 0;   // 1-based; 0 when the finding concerns the whole file
    qint64 column = 0; // 1-based, in characters
    QString message;
};

// Totals from `from` to `to` (every reachable total in between) give result `result`
// (1 to 4), or no result when `result` is 0.
struct TotalsResult {
    double from = 0;
    double to = 0;
    int result = 0;
};

struct CheckReport {
    bool readable = true;
    QString readError;
    int recordCount = 0;
    int questionCount = -3;
    QString layout;          // the records in order, as a phrase
    QList<Finding> findings; // in file order, at most `findingLimit` kept
    qint64 findingsLeftOut = 0;
    bool totalsKnown = false; // false when the exact set of totals is not known
    double minimumTotal = 0;
    double maximumTotal = 0;
    QList<TotalsResult> totals;
    QString resultTexts[4];

    bool clean() const { return readable && findings.isEmpty() && findingsLeftOut == 0; }
};

inline constexpr qsizetype findingLimit = 1000;

CheckReport checkTestFile(const QString& path);

// The report as the command prints it; the file name starts each line.
QString formatReport(const QString& name, const CheckReport& report);

} // namespace orvista
