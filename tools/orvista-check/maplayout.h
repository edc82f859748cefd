#pragma once
// Where the map of a test's totals puts things: the plot, a room on the axis for each total
// (bars grouped where the rooms get thinner than a line), the band limits' lines and the
// scale of chances.

#include "checker.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace orvista {

// Totals `from` to `to` drawn as one bar, `height` being the chance of one of them (their
// average, when a bar stands for several).
struct MapBar {
    double from = 0;
    double to = 0;
    double height = 0;
    int result = 0;
};

// The height of one row of the legend below the plot; a legend too wide for one row takes
// more, and the plot gives up the room.
inline constexpr double legendRowHeight = 22;

// Where the map puts things on a picture of a given size.
class MapLayout {
public:
    MapLayout(const CheckReport& report, QSizeF size, int legendRows = 1);

    QRectF plot() const { return plot_; }
    // The middle of a total's bar, and the width of the room for one.
    double xOf(double total) const;
    double slotWidth() const { return slot_; }
    // Where the line of a limit goes: where the totals from it on begin, at the left edge of
    // the room of the first of them. Limits with no total between them share a line.
    double boundaryX(double limit) const;
    double yOf(double chance) const;
    double top() const { return top_; } // chance at the top of the plot
    double step() const { return step_; }
    double firstTotal() const { return first_; } // in the first room of the axis
    const QList<MapBar>& bars() const { return bars_; }
    // The distinct band limits on the axis, and those too far off it to be shown there.
    const QList<double>& limits() const { return limits_; }
    const QList<double>& limitsOff() const { return limitsOff_; }

private:
    QRectF plot_;
    double first_ = 0; // total at the first slot
    double step_ = 1;
    double slot_ = 1;
    double top_ = 1;
    QList<MapBar> bars_;
    QList<double> limits_;
    QList<double> limitsOff_;
};

// 1, 2, 2.5 or 5 times a power of ten, at least `rough`: a step for the marks on an axis.
double niceStep(double rough);

} // namespace orvista
