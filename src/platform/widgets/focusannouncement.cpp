#include "platform/widgets/focusannouncement.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QWidget>

namespace orvista {

namespace {

// The next question for the object's accessible interface makes a new one: a reader takes
// it for an object it has not seen. Children the interface made (a view's entries) go with it.
void forgetAccessible(QObject& object) {
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(&object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

} // namespace

void focusAndAnnounce(QWidget& control) {
    control.setFocus(Qt::OtherFocusReason);
    // In a window in the background the focus is told when the window comes to the front.
    if (!control.hasFocus() || !QAccessible::isActive())
        return;
    // A reader (Orca) ignores a focus event for the object it has as its focus already, and
    // it may have taken a control for its focus before the focus came, from a change of the
    // control's text or caret; the name and text changes that Qt 6.4 reports reach it without
    // their text. An object it has not seen is presented in full.
    forgetAccessible(control);
    QAccessibleEvent focus(&control, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void announceCurrentItem(QAbstractItemView& view) {
    const QPersistentModelIndex current = view.currentIndex();
    if (!QAccessible::isActive() || !view.hasFocus() || !current.isValid())
        return;
    forgetAccessible(view);
    // The view reports the focus of its current entry as the entry becomes current; the
    // selection stays as it is.
    QItemSelectionModel* selection = view.selectionModel();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

} // namespace orvista
