#pragma once
// The authors' map of a test: how likely each total is when the questions are answered at
// random, one bar per total coloured by the result it selects (grey for none), the band
// limits, and each result's share.

#include "checker.h"
#include "maplayout.h"

#include <QColor>
#include <QSizeF>
#include <QString>

class QPainter;

namespace orvista {

QColor resultColour(int result); // 0 for no result

inline constexpr QSize mapSize{960, 540};

// Where the map below puts things: a legend too wide for one row takes room from the plot.
// Needs a QGuiApplication for the fonts.
MapLayout totalsMapLayout(const CheckReport& report, QSizeF size);

// `title` names the test. Needs a QGuiApplication for the fonts.
void paintTotalsMap(QPainter& painter, QSizeF size, const QString& title,
                    const CheckReport& report);

// An .svg file through Qt SVG, any other name as an image QImage can write (.png); false with
// the reason in `error`.
bool writeTotalsMap(const QString& path, const QString& title, const CheckReport& report,
                    QString& error);

} // namespace orvista
