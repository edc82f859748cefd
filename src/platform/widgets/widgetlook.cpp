/*
 * Sets colours through a control's own palette, picks fonts from the installed families and builds
 * labels from twip rectangles.
 */
#include "platform/widgets/widgetlook.h"

#include <QFontDatabase>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace orvista {

void setBackColour(QWidget& control, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = control.palette();
    palette.setColor(role, colour);
    control.setPalette(palette);
    // A plain child widget otherwise leaves its background to its parent, and the colour would not
    // show.
    control.setAutoFillBackground(true);
}

void setTextColour(QWidget& control, const QColor& colour) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, colour);
    control.setPalette(palette);
}

QFont layoutFont(const QStringList& families, qreal points, bool bold, QFont::StyleHint hint) {
    QFont font;
    const QStringList installed = QFontDatabase::families();
    // The caller's order decides, not the database's; letter case is ignored.
    const auto first = std::find_if(families.begin(), families.end(), [&](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    });
    if (first != families.end())
        font.setFamily(*first);
    else
        font.setFamilies(families);
    // Matters when no family matched and the system has to choose a substitute.
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const TwipRect& place) {
    auto* label = new QLabel(text, parent);
    // Twips become pixels here: a width of 1000 gives (1000 + 7) / 15 = 67.
    label->setGeometry(place.pixels());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace orvista
