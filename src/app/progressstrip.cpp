/*
 * Keeps a percentage and makes it readable to assistive technology. The first strip built
 * registers a factory with Qt, which then makes an accessible interface for a strip when one is
 * asked for. That interface stores no value of its own but reads the strip's at each query.
 */
#include "app/progressstrip.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <algorithm>

namespace orvista {

namespace {

// What assistive technology reads of the strip: a progress bar and its value. The value
// cannot be set from outside; only the test's presses move it.
class AccessibleStrip : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleStrip(ProgressStrip* strip)
        : QAccessibleWidget(strip, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast adjusts the pointer to the second base; a bare this, turned into void*, would
        // point at the wrong subobject.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return QStringLiteral("%1%").arg(strip()->value());
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return strip()->value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return ProgressStrip::maximum; }
    QVariant minimumValue() const override { return ProgressStrip::minimum; }
    QVariant minimumStepSize() const override { return 1; }

private:
    ProgressStrip* strip() const { return static_cast<ProgressStrip*>(widget()); }
};

QAccessibleInterface* accessibleStrip(const QString&, QObject* object) {
    if (auto* strip = qobject_cast<ProgressStrip*>(object))
        return new AccessibleStrip(strip);
    // Null leaves other objects to the remaining factories.
    return nullptr;
}

} // namespace

ProgressStrip::ProgressStrip(QWidget* parent) : QFrame(parent) {
    // The static initialiser runs once, however many strips are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleStrip);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void ProgressStrip::setValue(int percent) {
    // Clamped before comparing: at 100, a call with 130 becomes 100 and announces nothing.
    percent = std::clamp(percent, minimum, maximum);
    if (percent == value_)
        return;
    value_ = percent;
    // Sent after the store, so a reader that queries back gets the new value.
    QAccessibleValueChangeEvent change(this, value_);
    QAccessible::updateAccessibility(&change);
}

} // namespace orvista
