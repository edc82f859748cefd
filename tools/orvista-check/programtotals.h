#pragma once
// The totals of a test as the scan meets its scoring records, in file order: those a person
// can reach and their chances under random answers, on exact decimal steps; and, from the
// first score that a double cannot hold exactly, the same totals as the program's own
// additions reach them.

#include "randomtotals.h"
#include "reachabletotals.h"
#include "roundedtotals.h"

#include <array>

namespace orvista {

class ProgramTotals {
public:
    // A record whose scores count for `answer`: ScoreShift::beforeStart, or question 1, 2, ...
    void addRecord(int answer, const std::array<double, 3>& scores);

    // With no option chosen, and before the start, counted too.
    const ReachableTotals& reachable() const { return reachable_; }
    // Every question answered.
    const RandomTotals& random() const { return random_; }

    // Whether the program's sums can come out other than the decimal totals; the two below
    // follow them from then on.
    bool rounds() const { return rounds_; }
    const RoundedTotals& roundedReachable() const { return roundedReachable_; }
    const RoundedTotals& roundedRandom() const { return roundedRandom_; }

private:
    // What was worked out for a set of scores seen lately: most tests repeat a handful of
    // sets over all their questions, which then cost a comparison each.
    struct Known {
        double largest = 0;     // of the scores' sizes
        bool inEighths = false; // every score a whole number of eighths
        ReachableTotals::Added reached;
        int reachedGeneration = -1;
        RandomTotals::Added answered;
        int answeredGeneration = -1; // -1: not worked out, the set scoring no question yet
    };
    Known& known(const std::array<double, 3>& scores);
    bool addsExactly(const Known& known);
    void startFollowing();

    RecentScoreSets<Known> recent_;

    ReachableTotals reachable_;
    RandomTotals random_;
    RoundedTotals roundedReachable_;
    RoundedTotals roundedRandom_;
    bool rounds_ = false;
    double magnitude_ = 0; // the largest size a total of the scores so far can have
};

} // namespace orvista
