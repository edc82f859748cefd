#include "platform/widgets/pasteguard.h"

#include "platform/files/textcapacity.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace orvista {

namespace {

// The text control an event belongs to: the control itself, or the one whose viewport
// (where a text box takes its mouse events) received it. Null when that is no editable text
// control.
QWidget* editableControl(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->isReadOnly() ? nullptr : line;
    auto* box = qobject_cast<QAbstractScrollArea*>(widget);
    if (!box) {
        box = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        if (!box || box->viewport() != widget)
            return nullptr;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->isReadOnly() ? nullptr : rich;
    return nullptr;
}

// What a paste would insert: the plain text, as much as a text box holds.
QString pasteText(QClipboard::Mode mode) {
    return withinTextCapacity(QGuiApplication::clipboard()->text(mode));
}

template <typename TextBox> void insertInto(TextBox& box, const QString& text, const QPoint* at) {
    if (at)
        box.setTextCursor(box.cursorForPosition(*at));
    box.insertPlainText(text);
    box.ensureCursorVisible();
}

// Inserts the text of the clipboard or the selection into the control: at the point of its
// viewport if one is given (a middle click), else over its selection. Nothing when there is
// no text.
void paste(QWidget* control, QClipboard::Mode mode, const QPoint* at = nullptr) {
    const QString text = pasteText(mode);
    if (text.isEmpty())
        return;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        insertInto(*plain, text, at);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        insertInto(*rich, text, at);
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // The middle button's press has put the cursor where it was clicked; the text goes
        // there, beside the selection instead of over it.
        if (at)
            line->deselect();
        line->insert(text);
    }
}

// Ctrl+Shift+Insert pastes the selection where the system has one, as Qt's text boxes do.
QClipboard::Mode keyMode(const QKeyEvent& key) {
    const bool selectionKey =
        key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    return selectionKey && QGuiApplication::clipboard()->supportsSelection()
               ? QClipboard::Selection
               : QClipboard::Clipboard;
}

QMenu* standardMenu(QWidget* control, const QPoint& at) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->createStandardContextMenu(at);
    if (auto* rich = qobject_cast<QTextEdit*>(control))
        return rich->createStandardContextMenu(at);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->createStandardContextMenu();
    return nullptr;
}

// Qt names the text boxes' Paste entry; a line edit's shows the paste key after a tab.
bool isPasteItem(const QAction& item) {
    static const QString key =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    return item.objectName() == QLatin1String("edit-paste") || item.text().endsWith(key);
}

// The control's own context menu, its Paste entry taking the guarded way.
void showContextMenu(QWidget* control, const QContextMenuEvent& event) {
    QMenu* menu = standardMenu(control, event.pos());
    if (!menu)
        return;
    for (QAction* item : menu->actions()) {
        if (!isPasteItem(*item))
            continue;
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        item->setEnabled(!pasteText(QClipboard::Clipboard).isEmpty());
        QObject::connect(item, &QAction::triggered, control,
                         [control = QPointer<QWidget>(control)] {
                             if (control)
                                 paste(control, QClipboard::Clipboard);
                         });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event.globalPos());
}

} // namespace

PasteGuard::PasteGuard(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool PasteGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Paste))
            return false;
        QWidget* control = editableControl(watched);
        if (!control)
            return false;
        paste(control, keyMode(*key));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        QWidget* control = editableControl(watched);
        if (!control)
            return false;
        const QPoint at = mouse->position().toPoint();
        paste(control, QClipboard::Selection, &at);
        return true;
    }
    case QEvent::ContextMenu: {
        QWidget* control = editableControl(watched);
        if (!control || control->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        showContextMenu(control, *static_cast<QContextMenuEvent*>(event));
        return true;
    }
    default:
        return false;
    }
}

} // namespace orvista
