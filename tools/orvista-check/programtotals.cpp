#include "programtotals.h"

#include "testfile/formatrules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvista {

namespace {

// Scores in eighths (0.5, 0.25, 0.125 ...) have exact binary forms, and so have all their
// sums while they stay within what a double holds in eighths: the program's sums are then
// the decimal totals exactly, whatever the order. Finer thousandths (0.1, 0.05) are not.
constexpr double exactFraction = 8;
constexpr double exactMagnitude = 0x1p50; // 2^53 eighths

} // namespace

ProgramTotals::Known& ProgramTotals::known(const std::array<double, 3>& scores) {
    Known* k = recent_.find(scores);
    if (!k) {
        Known fresh;
        fresh.inEighths = true;
        for (double s : scores) {
            const double eighths = s * exactFraction;
            // Whole, and far within what a whole number of 64 bits holds (a NaN fails too).
            fresh.inEighths = fresh.inEighths &&
                              std::fabs(eighths) < exactMagnitude * exactFraction &&
                              eighths == static_cast<double>(static_cast<std::int64_t>(eighths));
            fresh.largest = std::max(fresh.largest, std::fabs(s));
        }
        k = &recent_.remember(scores, fresh);
    }
    return *k;
}

bool ProgramTotals::addsExactly(const Known& known) {
    if (!known.inEighths)
        return false;
    magnitude_ += known.largest;
    return magnitude_ < exactMagnitude;
}

void ProgramTotals::addRecord(int answer, const std::array<double, 3>& scores) {
    Known& k = known(scores);
    if (!rounds_ && !addsExactly(k)) {
        rounds_ = true;
        startFollowing();
    }
    // The models learn of a set when its first record is added, after the rounding was seen
    // to start; work from before a score too fine turned up may not be added any more.
    if (k.reachedGeneration != reachable_.generation()) {
        k.reached = reachable_.workOut(scores);
        k.reachedGeneration = reachable_.generation();
    }
    reachable_.add(k.reached);
    roundedReachable_.addAnswerOrNone(scores);
    if (answer == ScoreShift::beforeStart)
        return;
    // Only the sets that score a question are known to the count of random answers.
    if (k.answeredGeneration != random_.generation()) {
        k.answered = random_.workOut(scores);
        k.answeredGeneration = random_.generation();
    }
    random_.add(k.answered);
    roundedRandom_.addRandomAnswer(scores);
}

// Up to here every sum was exact: the decimal totals so far are the program's.
void ProgramTotals::startFollowing() {
    const auto ranges = reachable_.ranges();
    const double step = reachable_.step();
    double count = 0;
    if (ranges)
        for (const ReachableTotals::Range& r : *ranges)
            count += std::round((r.to - r.from) / step) + 1;
    // The totals of random answers are among those reachable, on a step no finer.
    if (!ranges || count > static_cast<double>(RoundedTotals::totalsLimit)) {
        roundedReachable_.startUnfollowed();
        roundedRandom_.startUnfollowed();
        return;
    }
    std::vector<RoundedTotals::Total> reached;
    for (const ReachableTotals::Range& r : *ranges) {
        const auto last = std::llround((r.to - r.from) / step);
        for (long long i = 0; i <= last; ++i)
            reached.emplace_back(r.from + static_cast<double>(i) * step, 1.0);
    }
    roundedReachable_.start(std::move(reached));

    const TotalChances c = random_.chances();
    if (!c.exact) {
        roundedRandom_.startUnfollowed();
        return;
    }
    std::vector<RoundedTotals::Total> chances;
    for (qint64 i = 0; i < c.count; ++i)
        if (c.chance[static_cast<size_t>(i)] > 0)
            chances.emplace_back(c.total(i), c.chance[static_cast<size_t>(i)]);
    roundedRandom_.start(std::move(chances));
}

} // namespace orvista
