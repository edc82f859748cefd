#include "app/wrappingradiobutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStyleOptionButton>
#include <QStylePainter>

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

void WrappingRadioButton::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (fontMetrics().horizontalAdvance(text()) <= contents.width()) {
        QRadioButton::paintEvent(event); // one line: the platform's own look
        return;
    }
    QStylePainter painter(this);
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contents, flags, text());
}

} // namespace orvista
