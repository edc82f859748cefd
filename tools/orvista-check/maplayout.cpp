/*
 * Works out the axis, the bars and the scale of chances once, in the constructor; the coordinate
 * methods then only convert to pixels. The axis is cut into equal rooms, one for each step of the
 * totals. Limits are sorted out first, since they decide how far the axis stretches and so how
 * wide a room is.
 */
#include "maplayout.h"

#include "reachabletotals.h"

#include <algorithm>
#include <cmath>

namespace orvista {

namespace {

constexpr double leftMargin = 76;
constexpr double rightMargin = 28;
constexpr double topMargin = 122;
constexpr double bottomMargin = 112;
constexpr double thinnestBar = 2; // px; thinner bars are grouped

} // namespace

double niceStep(double rough) {
    if (!(rough > 0))
        return 1;
    const double power = std::pow(10, std::floor(std::log10(rough)));
    // The tolerance keeps a round step that rounding errors put slightly below `rough`. For 30 the
    // power is 10 and the answer 50; for 70 no multiple is enough and it is 100.
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * power >= rough * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

MapLayout::MapLayout(const CheckReport& report, QSizeF size, int legendRows) {
    const double bottom = bottomMargin + std::max(0, legendRows - 1) * legendRowHeight;
    plot_ = QRectF(leftMargin, topMargin, size.width() - leftMargin - rightMargin,
                   size.height() - topMargin - bottom);
    const TotalChances& c = report.chances;
    step_ = c.step > 0 ? c.step : 1;
    const double lowest = c.lowest;
    const double highest = c.highest();

    // Limits near the totals widen the axis; one far off would squeeze the bars to nothing.
    const std::array<double, 5> limits = limitsOf(report.bands);
    QList<double> all(limits.begin(), limits.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // With totals 0 to 10 in steps of 1, a limit of 20 stays on the axis and 21 is set aside.
    const double reach = std::max(highest - lowest, 2 * step_);
    double low = lowest;
    double high = highest;
    for (double l : all) {
        if (l < lowest - reach || l > highest + reach) {
            limitsOff_ << l;
            continue;
        }
        limits_ << l;
        low = std::min(low, l);
        high = std::max(high, l);
    }
    // Going down by whole steps keeps the rooms aligned with the totals: lowest 0, step 2 and a
    // limit of -3 start the axis at -4.
    first_ = lowest - std::ceil((lowest - low) / step_ - 1e-9) * step_;
    const double slotCount = std::floor((high - first_) / step_ + 1e-9) + 1;
    slot_ = plot_.width() / slotCount;

    const qint64 perBar =
        slot_ >= thinnestBar ? 1 : static_cast<qint64>(std::ceil(thinnestBar / slot_));
    const auto index = [&](double total) { return std::llround((total - lowest) / c.step); };
    double tallest = 0;
    for (const TotalsResult& run : totalsByResult({{lowest, highest}}, c.step, report.bands)) {
        const qint64 last = index(run.to);
        // Grouping starts afresh with each run, so no bar mixes two results.
        for (qint64 i = index(run.from); i <= last; i += perBar) {
            const qint64 j = std::min(last, i + perBar - 1);
            const double height = c.chanceOf(i, j) / static_cast<double>(j - i + 1);
            if (height <= 0)
                continue;
            bars_.append({c.total(i), c.total(j), height, run.result});
            tallest = std::max(tallest, height);
        }
    }
    const double tick = niceStep(tallest * 100 / 5) / 100;
    // The top is a whole number of ticks above the tallest bar: 0.12 gives a tick of 0.025 and a
    // top of 0.125.
    top_ = tallest > 0 ? std::ceil(tallest / tick * (1 + 1e-9)) * tick : 1;
}

double MapLayout::xOf(double total) const {
    return plot_.left() + ((total - first_) / step_ + 0.5) * slot_;
}

double MapLayout::boundaryX(double limit) const {
    // With a first total of 0 and step 2, limits 3 and 4 both fall at the left edge of the room
    // for 4.
    return plot_.left() + std::ceil((limit - first_) / step_ - 1e-9) * slot_;
}

double MapLayout::yOf(double chance) const {
    return plot_.bottom() - chance / top_ * plot_.height();
}

} // namespace orvista
