#pragma once
// The totals a person can reach: each scoring record adds one of its three option scores,
// or nothing when no option was chosen. Kept as disjoint ranges of whole multiples of a
// common step, which stays small however long the test is.

#include <QList>
#include <array>
#include <cstdint>
#include <optional>

namespace orvista {

class ReachableTotals {
public:
    // Scores are taken to three decimal places; a finer score makes the exact set unknown
    // (the minimum and maximum stay exact).
    void addRecord(double score1, double score2, double score3);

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
    QList<std::array<std::int64_t, 3>> records_;
    bool exact_ = true;
    double min_ = 0;
    double max_ = 0;
};

} // namespace orvista
