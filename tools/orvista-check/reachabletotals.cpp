#include "reachabletotals.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvista {

namespace {

constexpr double scale = 1000;
constexpr qsizetype rangeLimit = 20000;
constexpr double largestScaled = 1e15;

using Interval = std::pair<std::int64_t, std::int64_t>;

} // namespace

void ReachableTotals::addRecord(double score1, double score2, double score3) {
    const double scores[] = {score1, score2, score3};
    min_ += std::min({0.0, score1, score2, score3});
    max_ += std::max({0.0, score1, score2, score3});
    if (!exact_)
        return;
    std::array<std::int64_t, 3> scaled{};
    for (int i = 0; i < 3; ++i) {
        const double s = scores[i] * scale;
        const double r = std::round(s);
        if (std::fabs(s - r) > 1e-6 || std::fabs(r) > largestScaled) {
            exact_ = false;
            records_.clear();
            return;
        }
        scaled[static_cast<size_t>(i)] = static_cast<std::int64_t>(r);
    }
    records_.append(scaled);
}

double ReachableTotals::step() const {
    std::int64_t g = 0;
    for (const auto& r : records_)
        for (std::int64_t v : r)
            g = std::gcd(g, v < 0 ? -v : v);
    return g == 0 ? 1.0 : static_cast<double>(g) / scale;
}

std::optional<QList<ReachableTotals::Range>> ReachableTotals::ranges() const {
    if (!exact_)
        return std::nullopt;
    std::int64_t g = 0;
    for (const auto& r : records_)
        for (std::int64_t v : r)
            g = std::gcd(g, v < 0 ? -v : v);
    if (g == 0)
        return QList<Range>{{0, 0}};

    std::vector<Interval> set{{0, 0}};
    std::vector<Interval> next;
    for (const auto& r : records_) {
        std::int64_t choices[] = {0, r[0] / g, r[1] / g, r[2] / g};
        std::sort(std::begin(choices), std::end(choices));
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
            if (!set.empty() && iv.first <= set.back().second + 1)
                set.back().second = std::max(set.back().second, iv.second);
            else
                set.push_back(iv);
        }
        if (static_cast<qsizetype>(set.size()) > rangeLimit)
            return std::nullopt;
    }
    QList<Range> out;
    const double unit = static_cast<double>(g) / scale;
    for (const auto& [lo, hi] : set)
        out.append({static_cast<double>(lo) * unit, static_cast<double>(hi) * unit});
    return out;
}

} // namespace orvista
