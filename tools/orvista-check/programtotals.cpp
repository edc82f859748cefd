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

bool ProgramTotals::addsExactly(const std::array<double, 3>& scores) {
    double largest = 0;
    for (double s : scores) {
        const double eighths = s * exactFraction;
        // Whole, and far within what a whole number of 64 bits holds (a NaN fails too).
        if (!(std::fabs(eighths) < exactMagnitude * exactFraction) ||
            eighths != static_cast<double>(static_cast<std::int64_t>(eighths)))
            return false;
        largest = std::max(largest, std::fabs(s));
    }
    magnitude_ += largest;
    return magnitude_ < exactMagnitude;
}

void ProgramTotals::addRecord(int answer, const std::array<double, 3>& scores) {
    if (!rounds_ && !addsExactly(scores)) {
        rounds_ = true;
        startFollowing();
    }
    reachable_.addRecord(scores[0], scores[1], scores[2]);
    roundedReachable_.addAnswerOrNone(scores);
    if (answer == ScoreShift::beforeStart)
        return;
    random_.addQuestion(scores[0], scores[1], scores[2]);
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
