#pragma once
// The menus of a window as the keyboard reaches them: F10, or Alt with the letter of an
// access key (the letter after "&" in a caption). QTest takes a Cyrillic letter only as text,
// so a key is given by its code and its letter.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace orvista::testsupport {

// A caption as the menu shows it, without the mark of its access key.
inline QString shownCaption(const QAction* item) {
    return QString(item->text()).remove(QLatin1Char('&'));
}

// The entries with no access key, or with one that another entry of the menu has too.
inline QStringList accessKeyFaults(const QList<QAction*>& entries) {
    QStringList faults;
    QList<QKeySequence> keys;
    for (const QAction* entry : entries) {
        const QKeySequence key = QKeySequence::mnemonic(entry->text());
        if (key.isEmpty() || keys.contains(key))
            faults << entry->text();
        keys << key;
    }
    return faults;
}

// Presses the key in the active window, with Alt where a letter is given, and tells which
// entry of the menu bar it opened, by its shown caption; the menu is closed again. Empty
// when it opened none.
inline QString menuOpenedBy(QWidget& window, QMenuBar& bar, int key, const QString& letter) {
    const Qt::KeyboardModifiers alt = letter.isEmpty() ? Qt::NoModifier : Qt::AltModifier;
    QTest::sendKeyEvent(QTest::Press, &window, Qt::Key(key), letter, alt);
    QAction* active = bar.activeAction();
    if (!active || !active->menu() || !QTest::qWaitFor([&] { return active->menu()->isVisible(); }))
        return {};
    active->menu()->close();
    return shownCaption(active);
}

} // namespace orvista::testsupport
