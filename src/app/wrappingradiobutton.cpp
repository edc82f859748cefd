#include "app/wrappingradiobutton.h"

#include "app/unbrokentext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace orvista {

namespace {

// A caption's text as shown: "&&" is an ampersand, a single one marks the access key.
QString shownCaption(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

// Qt's own radio button for a screen reader (its name, its checked state, its toggle), and
// the label relation that makes a reader speak the question first. Qt 6.4 offers no way to
// add a relation to its own interface.
class AccessibleOption : public QAccessibleWidget {
public:
    explicit AccessibleOption(WrappingRadioButton* option)
        : QAccessibleWidget(option, QAccessible::RadioButton) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = shownCaption(option()->text());
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = option()->isChecked();
        s.pressed = option()->isDown();
        return s;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Label) && option()->announcedLabel()) {
            if (QAccessibleInterface* label =
                    QAccessible::queryAccessibleInterface(option()->announcedLabel()))
                found.prepend({label, QAccessible::Label});
        }
        return found;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (option()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction())
            option()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    WrappingRadioButton* option() const { return static_cast<WrappingRadioButton*>(widget()); }
};

QAccessibleInterface* accessibleOption(const QString&, QObject* object) {
    if (auto* option = qobject_cast<WrappingRadioButton*>(object))
        return new AccessibleOption(option);
    return nullptr;
}

constexpr int captionFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

// Characters measured first: far more than fit across a button at any size the program uses.
constexpr qsizetype probeLength = 256;

bool hasRightToLeft(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// A caption with nowhere to break stays one line, drawn from the left and cut off at the
// button's edge; only its start shows. That start is drawn alone, with a width of the button
// more after it, so that the glyphs at the edge are shaped with what follows them as before.
// Right-to-left text runs the other way and is drawn whole.
QString visiblePart(const QString& caption, const QFontMetrics& metrics, int width) {
    if (hasLineBreakOpportunity(caption) || hasRightToLeft(caption))
        return caption;
    qsizetype length = probeLength;
    while (length < caption.size() && metrics.horizontalAdvance(caption.left(length)) <= 2 * width)
        length *= 2;
    if (length >= caption.size())
        return caption;
    if (caption.at(length - 1).isHighSurrogate())
        --length;
    return caption.left(length);
}

} // namespace

WrappingRadioButton::WrappingRadioButton(QWidget* parent) : QRadioButton(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleOption);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void WrappingRadioButton::focusOutEvent(QFocusEvent* event) {
    announcedLabel_ = nullptr;
    QRadioButton::focusOutEvent(event);
}

const WrappingRadioButton::CaptionFit& WrappingRadioButton::fitOf(int width) {
    if (fit_.width == width && fit_.font == font() && fit_.caption == text())
        return fit_;
    fit_.caption = text();
    fit_.font = font();
    fit_.width = width;
    const QFontMetrics metrics = fontMetrics();
    // A long caption is told from its start that it takes more than one line.
    const bool longStart = fit_.caption.size() > probeLength &&
                           metrics.horizontalAdvance(fit_.caption.left(probeLength)) > width;
    fit_.oneLine = !longStart && metrics.horizontalAdvance(fit_.caption) <= width;
    fit_.drawn = fit_.oneLine ? QString() : visiblePart(fit_.caption, metrics, width);
    return fit_;
}

void WrappingRadioButton::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    const CaptionFit& fit = fitOf(contents.width());
    if (fit.oneLine) {
        QRadioButton::paintEvent(event); // one line: the platform's own look
        return;
    }
    QStylePainter painter(this);
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contents, captionFlags, fit.drawn);
}

} // namespace orvista
