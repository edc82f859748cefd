#pragma once
// The totals a person can reach: each scoring record adds one of its three option scores,
// or nothing when no option was chosen. Kept as disjoint ranges of whole multiples of a
// common step, which stays small however long the test is.

#include "scorestep.h"
#include "testfile/scorebands.h"

#include <QList>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace orvista {

class ReachableTotals {
public:
    // What one record of a set of scores adds, worked out once for the set.
    struct Added {
        double low = 0;          // to the minimum: 0 or the lowest score
        double high = 0;         // to the maximum
        qint64* count = nullptr; // its entry among the sets, while the set is exact
    };

    // Scores are taken to three decimal places; a finer score makes the exact set unknown
    // (the minimum and maximum stay exact).
    void addRecord(double score1, double score2, double score3) {
        add(workOut({score1, score2, score3}));
    }
    // The same in two steps, for a caller that knows the sets it has seen: the work on a set,
    // and the adding of a record of it.
    Added workOut(const std::array<double, 3>& scores);
    void add(const Added& added) {
        min_ += added.low;
        max_ += added.high;
        if (added.count)
            ++*added.count;
    }
    // Changes when work worked out before may be added no more (a score too fine drops the
    // sets kept so far).
    int generation() const { return exact_ ? 0 : 1; }

    struct Range {
        double from;
        double to;
    };
    // nullopt when the exact set could not be worked out (too fine or too scattered).
    std::optional<QList<Range>> ranges() const;
    double step() const;
    double minimum() const { return min_; }
    double maximum() const { return max_; }

private:
    // The sets of choices in thousandths, each with the number of records that offer it: the
    // order of the records does not change what they add up to.
    std::map<std::array<std::int64_t, 3>, qint64> records_;
    std::int64_t step_ = 0; // of all scores, in thousandths; 0 while all are 0
    bool exact_ = true;
    double min_ = 0;
    double max_ = 0;
};

// Totals from `from` to `to` (every total on the step in between) give result `result`
// (1 to 4), or no result when `result` is 0.
struct TotalsResult {
    double from = 0;
    double to = 0;
    int result = 0;
};

// Whether `value` is one of the totals on multiples of `step` from `from`.
bool isTotalOnStep(double value, double from, double step);

// The totals of `ranges`, on multiples of `step` from each range's start, in runs that
// select the same result by the runner's band tests; a limit that is itself a total
// stands alone where its result differs from its neighbours'.
QList<TotalsResult> totalsByResult(const QList<ReachableTotals::Range>& ranges, double step,
                                   const ScoreBands& bands);

} // namespace orvista
