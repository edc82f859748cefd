#pragma once
// The authors' map of a test: how likely each total is when the questions are answered at
// random, one bar per total coloured by the result it selects (grey for none), the band
// limits, and each result's share.

#include "checker.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace orvista {

QColor resultColour(int result); // 0 for no result

// Totals `from` to `to` drawn as one bar, `height` being the chance of one of them (their
// average, when a bar stands for several).
struct MapBar {
    double from = 0;
    double to = 0;
    double height = 0;
    int result = 0;
};

// Where the map puts things on a picture of a given size.
class MapLayout {
public:
    MapLayout(const CheckReport& report, QSizeF size);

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

inline constexpr QSize mapSize{960, 540};

// `title` names the test. Needs a QGuiApplication for the fonts.
void paintTotalsMap(QPainter& painter, QSizeF size, const QString& title,
                    const CheckReport& report);

// An .svg file through Qt SVG, any other name as an image QImage can write (.png); false with
// the reason in `error`.
bool writeTotalsMap(const QString& path, const QString& title, const CheckReport& report,
                    QString& error);

} // namespace orvista
