// The paste guard on the offscreen platform, whose clipboard lives in this process: what the
// paste keys and the context menu's Paste insert into a text box and a line edit, with text on
// the clipboard and with none. The crash that the guard keeps away shows only under X11
// (tests/app/tst_x11paste.cpp).

#include "platform/widgets/pasteguard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

using namespace orvista;

namespace {

enum class Kind { TextBox, LineEdit, ReadOnlyTextBox, ReadOnlyLineEdit };

// A control holding "start" with all of it selected, as an input box opens with its default.
std::unique_ptr<QWidget> selectedControl(Kind kind) {
    const bool readOnly = kind == Kind::ReadOnlyTextBox || kind == Kind::ReadOnlyLineEdit;
    if (kind == Kind::TextBox || kind == Kind::ReadOnlyTextBox) {
        auto box = std::make_unique<QPlainTextEdit>(QStringLiteral("start"));
        box->setReadOnly(readOnly);
        box->selectAll();
        return box;
    }
    auto line = std::make_unique<QLineEdit>(QStringLiteral("start"));
    line->setReadOnly(readOnly);
    line->selectAll();
    return line;
}

QString textOf(QWidget* control) {
    if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        return box->toPlainText();
    return static_cast<QLineEdit*>(control)->text();
}

// Where the control takes its mouse events.
QWidget* surfaceOf(QWidget* control) {
    if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        return box->viewport();
    return control;
}

} // namespace

class PasteGuardTest : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void contextMenu_data();
    void contextMenu();

private:
    PasteGuard guard_;
};

void PasteGuardTest::keys_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");

    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    for (Kind kind : {Kind::TextBox, Kind::LineEdit}) {
        const char* name = kind == Kind::TextBox ? "text box" : "line edit";
        QTest::addRow("%s, Ctrl+V, text", name)
            << kind << int(Qt::Key_V) << ctrl << QStringLiteral("вставка") << "вставка";
        QTest::addRow("%s, Shift+Insert, text", name)
            << kind << int(Qt::Key_Insert) << shift << QStringLiteral("вставка") << "вставка";
        // Nothing to paste keeps the selection, and the text under it.
        QTest::addRow("%s, Ctrl+V, empty", name)
            << kind << int(Qt::Key_V) << ctrl << QString() << "start";
        QTest::addRow("%s, Shift+Insert, empty", name)
            << kind << int(Qt::Key_Insert) << shift << QString() << "start";
    }
    // A result shown read-only never takes a paste, whatever the clipboard holds.
    for (Kind kind : {Kind::ReadOnlyTextBox, Kind::ReadOnlyLineEdit}) {
        const char* name =
            kind == Kind::ReadOnlyTextBox ? "read-only text box" : "read-only line edit";
        QTest::addRow("%s, Ctrl+V, text", name)
            << kind << int(Qt::Key_V) << ctrl << QStringLiteral("ЧУЖОЕ") << "start";
        QTest::addRow("%s, Shift+Insert, text", name)
            << kind << int(Qt::Key_Insert) << shift << QStringLiteral("ЧУЖОЕ") << "start";
    }
}

void PasteGuardTest::keys() {
    QFETCH(Kind, kind);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);

    QGuiApplication::clipboard()->setText(clipboard);
    const auto control = selectedControl(kind);
    QTest::keyClick(control.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(textOf(control.get()), after);
}

void PasteGuardTest::contextMenu_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("clipboard");
    QTest::addRow("text box, text") << Kind::TextBox << QStringLiteral("вставка");
    QTest::addRow("text box, empty") << Kind::TextBox << QString();
    QTest::addRow("line edit, text") << Kind::LineEdit << QStringLiteral("вставка");
    QTest::addRow("line edit, empty") << Kind::LineEdit << QString();
}

void PasteGuardTest::contextMenu() {
    QFETCH(Kind, kind);
    QFETCH(QString, clipboard);

    QGuiApplication::clipboard()->setText(clipboard);
    const auto control = selectedControl(kind);
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    QWidget* surface = surfaceOf(control.get());
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5),
                           surface->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(surface, &open);

    QMenu* menu = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QAction* pasteItem = nullptr;
    for (QAction* item : menu->actions()) {
        if (item->text().startsWith(QStringLiteral("&Paste")))
            pasteItem = item;
    }
    QVERIFY(pasteItem);
    QCOMPARE(pasteItem->isEnabled(), !clipboard.isEmpty());
    // A Paste chosen all the same (the clipboard emptied while the menu was open) inserts
    // nothing.
    pasteItem->setEnabled(true);
    pasteItem->trigger();
    menu->close();
    QCOMPARE(textOf(control.get()), clipboard.isEmpty() ? QStringLiteral("start") : clipboard);
}

QTEST_MAIN(PasteGuardTest)
#include "tst_pasteguard.moc"
