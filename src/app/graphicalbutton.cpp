/*
 * Paints the whole button itself, from back to front: face, icon, caption, focus frame. The face
 * takes the palette's Button brush, so a colour set for that role shows. Button state is read
 * afresh at each paint, and nothing is kept between paints.
 */
#include "app/graphicalbutton.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <qdrawutil.h>

namespace orvista {

namespace {

constexpr int edgeWidth = 2;     // qDrawWinButton's raised edge
constexpr int focusInset = 4;    // the focus frame lies just inside the edge
constexpr int pressedOffset = 1; // a pressed button's content moves down and right

} // namespace

void GraphicalButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const QPalette& pal = palette();
    const bool pressed = isDown() || isChecked();
    qDrawWinButton(&painter, rect(), pal, pressed, &pal.brush(QPalette::Button));

    // A 100 by 40 button leaves 96 by 36 at (2, 2); pressed, the same area starts at (3, 3).
    QRect content = rect().adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth);
    if (pressed)
        content.translate(pressedOffset, pressedOffset);
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QRect picture =
            QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), content);
        icon().paint(&painter, picture, Qt::AlignCenter, mode);
    }
    if (!text().isEmpty())
        painter.drawItemText(content, Qt::AlignCenter | Qt::TextShowMnemonic, pal, isEnabled(),
                             text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Taken from the whole button, not from the content, so the frame stays put while the
        // button is pressed.
        focus.rect = rect().adjusted(focusInset, focusInset, -focusInset, -focusInset);
        focus.backgroundColor = pal.color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace orvista
