#include "shell/appearance.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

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

// Whether one of a rule's selectors names the control itself ("QPushButton",
// "QPushButton:disabled", "#Command8"), not the children that a sheet may style as well.
bool selectsControl(const QString& selectors, const QWidget* control) {
    static const QRegularExpression combinator(QStringLiteral(R"([\s>+~])"));
    static const QRegularExpression pseudoOrAttribute(QStringLiteral(R"([:\[])"));
    for (QString selector : selectors.split(u',')) {
        selector = selector.trimmed();
        if (selector.isEmpty() || selector.contains(combinator))
            continue;
        const qsizetype condition = selector.indexOf(pseudoOrAttribute);
        if (condition >= 0)
            selector.truncate(condition);
        QString type = selector;
        QString name;
        const qsizetype hash = selector.indexOf(u'#');
        if (hash >= 0) {
            type = selector.left(hash);
            name = selector.mid(hash + 1);
        }
        if (type.startsWith(u'.'))
            type.remove(0, 1);
        const bool typeFits = type.isEmpty() || type == u"*" || control->inherits(type.toLatin1());
        const bool nameFits = name.isEmpty() || name == control->objectName();
        if (typeFits && nameFits)
            return true;
    }
    return false;
}

// The control's own style sheet with every background declaration that styles the control
// set to the colour (a disabled rule included, so the colour stays while it is disabled);
// nothing when the sheet gives the control no background, and then the palette carries it.
std::optional<QString> restyled(const QWidget* control, const QColor& colour) {
    static const QRegularExpression declaration(QStringLiteral(R"(background(-color)?\s*:[^;}]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]*)\{([^{}]*)\})"));
    const QString replacement = QStringLiteral("background-color: %1").arg(colour.name());
    QString sheet = control->styleSheet();
    if (!sheet.contains(u'{')) {
        if (!sheet.contains(declaration))
            return std::nullopt;
        return sheet.replace(declaration, replacement);
    }
    QString result;
    qsizetype copied = 0;
    bool found = false;
    for (auto match = rule.globalMatch(sheet); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        QString body = next.captured(2);
        if (selectsControl(next.captured(1), control) && body.contains(declaration)) {
            body.replace(declaration, replacement);
            found = true;
        }
        result += sheet.mid(copied, next.capturedStart(2) - copied) + body;
        copied = next.capturedEnd(2);
    }
    if (!found)
        return std::nullopt;
    return result + sheet.mid(copied);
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

void setBackColour(QWidget* control, const QColor& colour) {
    if (!control)
        return;
    if (const std::optional<QString> sheet = restyled(control, colour)) {
        control->setStyleSheet(*sheet);
        return;
    }
    QPalette palette = control->palette();
    palette.setColor(surfaceRole(control), colour);
    control->setPalette(palette);
    if (!qobject_cast<QPushButton*>(control) && !qobject_cast<QAbstractScrollArea*>(control))
        control->setAutoFillBackground(true);
}

void applyColourScheme(const TestDisplay& display, ColourScheme scheme) {
    const SchemeColours colours = coloursOf(scheme);
    if (display.form && !restyled(display.form, colours.back))
        keepOwnSurfaces(
            display.form, surfaceRole(display.form),
            {display.text1, display.check1, display.check2, display.check3, display.command8});
    for (QWidget* control : std::array<QWidget*, 5>{display.check3, display.check2, display.check1,
                                                    display.form, display.text1})
        setBackColour(control, colours.back);
    setBackColour(display.command8, colours.button);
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

QColor schemeColour(ColourScheme scheme) {
    return coloursOf(scheme).back;
}

QColor schemeButtonColour(ColourScheme scheme) {
    return coloursOf(scheme).button;
}

int textSizePoints(TextSize size) {
    switch (size) {
    case TextSize::Small:
        return 8;
    case TextSize::Mid:
        return 10;
    case TextSize::Big:
        return 12;
    }
    return 12;
}

} // namespace orvista
