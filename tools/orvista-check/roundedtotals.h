#pragma once
// Totals as the program's doubles reach them. A score such as 0.1 or 0.7 has no exact binary
// form, so the running sum, one answer added at a time in the order of the test, can land a
// hair off the decimal total (0.7 + 0.1 gives 0.7999999999999999): below a limit that the
// decimal total reaches. Followed value by value, with the program's additions in its order,
// while there are few enough of them.

#include "reachabletotals.h"
#include "testfile/scorebands.h"

#include <QList>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace orvista {

class RoundedTotals {
public:
    // A total with its weight: its chance under random answers, or 1 where only whether it
    // can be reached matters.
    using Total = std::pair<double, double>;

    // A few tenths of a second of work at most, for the rare test where it is needed at all.
    static constexpr std::size_t totalsLimit = 1 << 16;
    static constexpr double workLimit = 3e7; // totals carried, summed over the records

    // Starts from the totals so far, sorted by value. False, and given up, when they are too
    // many.
    bool start(std::vector<Total> totals);
    // Starts given up: the totals so far are not known one by one.
    void startUnfollowed();
    // One more record, in file order. Each total so far plus each of the scores, or the total
    // as it was (no option chosen); the weights are left alone.
    void addAnswerOrNone(const std::array<double, 3>& scores) {
        if (following())
            add(scores, true, 1);
    }
    // Each total so far plus each of the scores, a third of its weight going to each.
    void addRandomAnswer(const std::array<double, 3>& scores) {
        if (following())
            add(scores, false, 1.0 / 3);
    }

    bool started() const { return started_; }
    bool following() const { return started_ && !gaveUp_; }
    bool gaveUp() const { return gaveUp_; }
    // Sorted by value, each value once.
    const std::vector<Total>& totals() const { return totals_; }

private:
    void add(const std::array<double, 3>& scores, bool keepUnanswered, double share);
    void giveUp();

    bool started_ = false;
    bool gaveUp_ = false;
    double work_ = 0;
    std::vector<Total> totals_;
    std::vector<Total> next_;
};

// A total that the program's rounding takes to another result than its decimal value selects.
struct RoundedFlip {
    double decimal = 0; // the total as the scores add up on paper
    double program = 0; // as the program's sum comes out
    int decimalResult = 0;
    int programResult = 0;
};

// The program's totals, sorted, in runs that select the same result, as totalsByResult
// gives them for decimal totals on `step`. A run is named by decimal totals, except where
// rounding takes a total to another result: there the program's own value stands, and the
// total is listed in `flips`.
QList<TotalsResult> roundedTotalsByResult(const std::vector<RoundedTotals::Total>& totals,
                                          double step, const ScoreBands& bands,
                                          QList<RoundedFlip>& flips);

} // namespace orvista
