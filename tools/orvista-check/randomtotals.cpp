#include "randomtotals.h"

#include "reachabletotals.h"
#include "scorestep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace orvista {

namespace {

// Chances below this are dropped as the count goes on: far below anything a share shows,
// and above the range where arithmetic on doubles slows down.
constexpr double negligible = 1e-280;

// Where the scores have no common step in thousandths, the totals are only known
// approximately anyway: they are taken on this step, or a coarser one for huge scores.
constexpr double fineStep = 1 / thousandthsPerPoint;
constexpr double fineTotalsLimit = 1e12;

// The normal chance of a total between a and b.
double normalBetween(double a, double b, double mean, double deviation) {
    if (deviation <= 0)
        return a <= mean && mean < b ? 1 : 0;
    const double za = (a - mean) / (deviation * std::sqrt(2.0));
    const double zb = (b - mean) / (deviation * std::sqrt(2.0));
    // From the nearer tail, so that small chances far from the mean keep their digits.
    if (za >= 0)
        return 0.5 * (std::erfc(za) - std::erfc(zb));
    if (zb <= 0)
        return 0.5 * (std::erfc(-zb) - std::erfc(-za));
    return 1 - 0.5 * std::erfc(-za) - 0.5 * std::erfc(zb);
}

// One more question, whose options add `shifts` (sorted, in steps) to the total: `current`
// becomes the chances with it, nonzero only within lo..hi; `next` is room to work in.
void convolve(std::vector<double>& current, std::vector<double>& next, qint64& lo, qint64& hi,
              const std::array<qint64, 3>& shifts) {
    const qint64 newHi = hi + shifts[2];
    std::fill(next.begin() + lo, next.begin() + newHi + 1, 0.0);
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0 && shifts[i] == shifts[i - 1])
            continue;
        const double weight =
            static_cast<double>(std::count(shifts.begin(), shifts.end(), shifts[i])) / 3;
        double* out = next.data() + shifts[i];
        const double* in = current.data();
        for (qint64 k = lo; k <= hi; ++k)
            out[k] += weight * in[k];
    }
    hi = newHi;
    for (qint64 k = lo; k <= hi; ++k)
        if (next[k] < negligible)
            next[k] = 0;
    while (lo < hi && next[lo] == 0)
        ++lo;
    while (hi > lo && next[hi] == 0)
        --hi;
    current.swap(next);
}

} // namespace

double TotalChances::chanceOf(qint64 from, qint64 to) const {
    from = std::max<qint64>(from, 0);
    to = std::min(to, count - 1);
    if (from > to)
        return 0;
    if (exact)
        return std::accumulate(chance.begin() + from, chance.begin() + to + 1, 0.0);
    const double infinity = std::numeric_limits<double>::infinity();
    const double a = from == 0 ? -infinity : total(from) - step / 2;
    const double b = to == count - 1 ? infinity : total(to) + step / 2;
    return normalBetween(a, b, mean, deviation);
}

void RandomTotals::add(const Added& added) {
    ++questionCount_;
    lowest_ += added.lowest;
    highest_ += added.highest;
    mean_ += added.mean;
    for (double d : added.deviations)
        variance_ += d;
    if (fine_)
        return;
    lowestScaled_ += added.lowestScaled;
    spanScaled_ += added.spanScaled;
    spansSummed_ += static_cast<double>(spanScaled_);
    ++*added.count;
}

RandomTotals::Added RandomTotals::workOut(const std::array<double, 3>& scores) {
    Added added;
    added.lowest = std::min({scores[0], scores[1], scores[2]});
    added.highest = std::max({scores[0], scores[1], scores[2]});
    added.mean = (scores[0] + scores[1] + scores[2]) / 3;
    for (size_t i = 0; i < scores.size(); ++i)
        added.deviations[i] = (scores[i] - added.mean) * (scores[i] - added.mean) / 3;
    if (fine_)
        return added;
    const auto sorted = sortedInThousandths(scores[0], scores[1], scores[2]);
    if (!sorted) {
        fine_ = true;
        questions_ = {};
        return added;
    }
    const std::array<std::int64_t, 3>& scaled = *sorted;
    added.lowestScaled = scaled[0];
    added.spanScaled = scaled[2] - scaled[0];
    // Each question adds its lowest score and a multiple of the common step of the
    // differences, so that step is also the one between the totals. Scores seen before
    // cannot change it.
    const auto [known, inserted] = questions_.try_emplace(scaled, 0);
    added.count = &known->second;
    if (inserted)
        for (std::int64_t s : scaled)
            step_ = std::gcd(step_, s - scaled[0]);
    return added;
}

double RandomTotals::exactWork() const {
    if (fine_)
        return std::numeric_limits<double>::infinity();
    const double steps = step_ > 0 ? spansSummed_ / static_cast<double>(step_) : 0;
    return steps + questionCount_;
}

bool RandomTotals::countsExactly() const {
    return !fine_ && (step_ == 0 || spanScaled_ / step_ < exactTotalsLimit) &&
           exactWork() <= workLimit_;
}

TotalChances RandomTotals::chances() const {
    if (countsExactly())
        return exactChances();

    TotalChances c;
    c.exact = false;
    c.mean = mean_;
    c.deviation = std::sqrt(variance_);
    if (!fine_) {
        c.lowest = fromThousandths(lowestScaled_);
        c.step = fromThousandths(step_);
        c.count = spanScaled_ / step_ + 1;
    } else if (!std::isfinite(highest_ - lowest_)) {
        c.lowest = 0; // scores beyond any sum: nothing sensible to show
    } else {
        c.lowest = lowest_;
        c.step = std::max(fineStep, (highest_ - lowest_) / fineTotalsLimit);
        c.count = static_cast<qint64>(std::ceil((highest_ - lowest_) / c.step)) + 1;
    }
    return c;
}

TotalChances RandomTotals::exactChances() const {
    TotalChances c;
    c.mean = mean_;
    c.deviation = std::sqrt(variance_);
    c.lowest = fromThousandths(lowestScaled_);
    if (step_ == 0) {
        c.chance = {1.0};
        return c;
    }
    c.step = fromThousandths(step_);
    c.count = spanScaled_ / step_ + 1;

    std::vector<double> current(static_cast<size_t>(c.count), 0.0);
    std::vector<double> next(current.size(), 0.0);
    current[0] = 1;
    qint64 lo = 0; // the chances outside lo..hi are zero
    qint64 hi = 0;
    for (const auto& [q, times] : questions_) {
        std::array<qint64, 3> shifts{};
        for (size_t i = 0; i < 3; ++i)
            shifts[i] = (q[i] - q[0]) / step_;
        for (qint64 time = 0; time < times; ++time)
            convolve(current, next, lo, hi, shifts);
    }
    // What lies outside lo..hi is left over from earlier questions.
    std::fill(current.begin(), current.begin() + lo, 0.0);
    std::fill(current.begin() + hi + 1, current.end(), 0.0);
    c.chance = std::move(current);
    return c;
}

std::array<double, 5> resultShares(const TotalChances& chances, const ScoreBands& bands) {
    std::array<double, 5> shares{};
    const QList<TotalsResult> runs =
        totalsByResult({{chances.lowest, chances.highest()}}, chances.step, bands);
    const auto index = [&](double total) {
        return std::llround((total - chances.lowest) / chances.step);
    };
    for (const TotalsResult& run : runs)
        shares[static_cast<size_t>(run.result)] += chances.chanceOf(index(run.from), index(run.to));
    return shares;
}

} // namespace orvista
