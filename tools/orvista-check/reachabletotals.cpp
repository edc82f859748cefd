/*
 * Works out which totals the scoring records can add up to, and cuts those totals into runs by the
 * result they select. workOut() files a set of scores and folds it into the common step, add()
 * counts its records, and ranges() replays the counted sets as intervals of whole steps, giving up
 * when they scatter too widely. A score finer than thousandths drops the filed sets, and with them
 * the counters that earlier Added values point to. totalsByResult() then walks the ranges from one
 * band limit to the next.
 */
#include "reachabletotals.h"

#include "scorestep.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace orvista {

namespace {

constexpr qsizetype rangeLimit = 20000;

using Interval = std::pair<std::int64_t, std::int64_t>;

// The totals of `set` with one of `choices` (sorted) added; `next` is room to work in.
void addChoices(std::vector<Interval>& set, std::vector<Interval>& next,
                const std::int64_t (&choices)[4]) {
    next.clear();
    for (size_t c = 0; c < 4; ++c) {
        if (c > 0 && choices[c] == choices[c - 1])
            continue;
        for (const auto& [lo, hi] : set)
            next.emplace_back(lo + choices[c], hi + choices[c]);
    }
    std::sort(next.begin(), next.end());
    set.clear();
    for (const auto& iv : next) {
        // The intervals hold whole numbers, so neighbours merge too: 0..2 and 3..4 become 0..4.
        if (!set.empty() && iv.first <= set.back().second + 1)
            set.back().second = std::max(set.back().second, iv.second);
        else
            set.push_back(iv);
    }
}

} // namespace

ReachableTotals::Added ReachableTotals::workOut(const std::array<double, 3>& scores) {
    Added added;
    added.low = std::min({0.0, scores[0], scores[1], scores[2]});
    added.high = std::max({0.0, scores[0], scores[1], scores[2]});
    if (!exact_)
        return added;
    const auto scaled = sortedInThousandths(scores[0], scores[1], scores[2]);
    if (!scaled) {
        exact_ = false;
        records_.clear();
        return added;
    }
    // Scores seen before cannot change the common step.
    const auto [known, inserted] = records_.try_emplace(*scaled, 0);
    // Inserting other sets leaves a map entry where it is, so the pointer holds until records_ is
    // cleared.
    added.count = &known->second;
    // gcd(0, s) is the size of s, so the first nonzero score sets the step; 500 and 750 then give
    // 250.
    if (inserted)
        for (std::int64_t s : *scaled)
            step_ = std::gcd(step_, s);
    return added;
}

double ReachableTotals::step() const {
    return step_ == 0 ? 1.0 : fromThousandths(step_);
}

std::optional<QList<ReachableTotals::Range>> ReachableTotals::ranges() const {
    if (!exact_)
        return std::nullopt;
    const std::int64_t g = step_;
    // All scores are zero, or there are none; leaving here also keeps a zero g out of the
    // divisions below.
    if (g == 0)
        return QList<Range>{{0, 0}};

    std::vector<Interval> set{{0, 0}};
    std::vector<Interval> next;
    for (const auto& [r, times] : records_) {
        std::int64_t choices[] = {0, r[0] / g, r[1] / g, r[2] / g};
        std::sort(std::begin(choices), std::end(choices));
        for (qint64 time = 0; time < times; ++time) {
            // One range stays one range when no gap between the choices is wider than it,
            // and then for every further record of the same choices, as it only widens.
            if (set.size() == 1) {
                const std::int64_t width = set[0].second - set[0].first + 1;
                if (choices[1] - choices[0] <= width && choices[2] - choices[1] <= width &&
                    choices[3] - choices[2] <= width) {
                    // The current record is among those left. From 0..4 with choices 0, 1, 2, 5
                    // and three left, the range becomes 0..19.
                    const qint64 left = times - time;
                    set[0] = {set[0].first + left * choices[0], set[0].second + left * choices[3]};
                    break;
                }
            }
            addChoices(set, next, choices);
            if (static_cast<qsizetype>(set.size()) > rangeLimit)
                return std::nullopt;
        }
    }
    QList<Range> out;
    const double unit = fromThousandths(g);
    for (const auto& [lo, hi] : set)
        out.append({static_cast<double>(lo) * unit, static_cast<double>(hi) * unit});
    return out;
}

bool isTotalOnStep(double value, double from, double step) {
    const double k = (value - from) / step;
    return std::abs(k - std::round(k)) < 1e-9;
}

QList<TotalsResult> totalsByResult(const QList<ReachableTotals::Range>& ranges, double step,
                                   const ScoreBands& bands) {
    QList<TotalsResult> out;
    auto push = [&](double from, double to, int result) {
        if (!out.isEmpty() && out.back().result == result &&
            std::abs(out.back().to + step - from) < step * 1e-6)
            out.back().to = to;
        else
            out.append({from, to, result});
    };
    for (const auto& r : ranges) {
        std::vector<double> cuts;
        for (double l : limitsOf(bands))
            if (l >= r.from && l <= r.to)
                cuts.push_back(l);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        double pos = r.from;
        auto emitUpTo = [&](double end) { // totals from pos up to below `end`
            if (pos >= end)
                return;
            // From 0 on step 2, an end of 5 gives n = 2 and last = 4. An end of 4 gives last = 2:
            // the end stays out even when rounding lifts the quotient slightly.
            const double n = std::ceil((end - pos) / step - 1e-9) - 1; // last multiple below end
            const double last = pos + n * step;
            if (n >= 0)
                push(pos, last, selectedResult(pos, bands));
            pos = last + step;
        };
        for (double cut : cuts) {
            emitUpTo(cut);
            if (isTotalOnStep(cut, r.from, step)) { // the limit itself is a reachable total
                // The limit gets a run of its own, since the band tests may treat it unlike either
                // side; push() joins it to a preceding run of the same result.
                push(cut, cut, selectedResult(cut, bands));
                pos = cut + step;
            } else {
                // The first total past the limit: from 0 on step 2, a limit of 5 gives 6.
                pos = r.from + std::ceil((cut - r.from) / step) * step;
            }
        }
        // Nothing is left when the last limit was r.to itself.
        if (pos <= r.to + step * 1e-9) {
            const double last = r.to;
            push(pos, last, selectedResult(pos, bands));
        }
    }
    return out;
}

} // namespace orvista
