#include "shell/appearance.h"

#include "platform/widgets/widgetlook.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>

namespace orvista {

namespace {

struct SchemeColours {
    QColor back;
    QColor button;
};

SchemeColours coloursOf(ColourScheme scheme) {
    switch (scheme) {
    case ColourScheme::Pink:
        return {QColor(255, 192, 192), QColor(255, 128, 128)};
    case ColourScheme::Blue:
        return {QColor(192, 192, 255), QColor(128, 128, 255)};
    case ColourScheme::Green:
        return {QColor(192, 255, 192), QColor(0, 255, 0)};
    }
    return {};
}

// The palette role a control fills its surface with: a text box paints its viewport.
QPalette::ColorRole surfaceRole(const QWidget* control) {
    if (qobject_cast<const QPushButton*>(control))
        return QPalette::Button;
    if (auto area = qobject_cast<const QAbstractScrollArea*>(control))
        return area->viewport()->backgroundRole();
    return control->backgroundRole();
}

void paintSurface(QWidget* control, const QColor& colour) {
    if (control)
        setBackColour(*control, surfaceRole(control), colour);
}

bool holdsDisplayControl(const QWidget* widget, const std::array<QWidget*, 5>& controls) {
    for (QWidget* control : controls)
        if (control && (control == widget || widget->isAncestorOf(control)))
            return true;
    return false;
}

// A palette role set on the form flows into every child that has not set it itself: the
// toolbar strip, the progress strip, the menu bar and the text box's scroll bar would take
// on the scheme. They keep the colour they show now; the controls of the display and the
// widgets that hold them (a central widget) are left to inherit.
void keepOwnSurfaces(QWidget* form, QPalette::ColorRole role,
                     const std::array<QWidget*, 5>& controls) {
    for (QObject* child : form->children()) {
        auto widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (holdsDisplayControl(widget, controls) &&
            std::find(controls.begin(), controls.end(), widget) == controls.end()) {
            keepOwnSurfaces(widget, role, controls);
            continue;
        }
        QPalette palette = widget->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, role, palette.brush(group, role));
        widget->setPalette(palette);
    }
}

} // namespace

void applyColourScheme(const TestDisplay& display, ColourScheme scheme) {
    const SchemeColours colours = coloursOf(scheme);
    if (display.form)
        keepOwnSurfaces(
            display.form, surfaceRole(display.form),
            {display.text1, display.check1, display.check2, display.check3, display.command8});
    for (QWidget* control : std::array<QWidget*, 5>{display.check3, display.check2, display.check1,
                                                    display.form, display.text1})
        paintSurface(control, colours.back);
    paintSurface(display.command8, colours.button);
}

void applyTextSize(const TestDisplay& display, TextSize size) {
    const int points = textSizePoints(size);
    for (QWidget* control :
         std::array<QWidget*, 4>{display.check3, display.check2, display.check1, display.text1}) {
        if (!control)
            continue;
        QFont font = control->font();
        font.setPointSize(points);
        control->setFont(font);
    }
}

int textSizePoints(TextSize size) {
    switch (size) {
    case TextSize::Small:
        return smallTextPoints;
    case TextSize::Mid:
        return midTextPoints;
    case TextSize::Big:
        return bigTextPoints;
    }
    return bigTextPoints;
}

} // namespace orvista
