// The menus' access letters show only while Alt is held, and come back hidden when the Alt
// key's release goes to another program.

#include "platform/widgets/accesskeycues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

class AccessKeyCuesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { orvista::underlineAccessKeysWhileAltHeld(); }
    void underlinedOnlyWhileAltHeld();
    void hiddenAgainWhenTheProgramLosesTheKeyboard();
    void wrappedOnce();

private:
    static bool underlined(const QWidget& widget) {
        return widget.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &widget) != 0;
    }
    static void altKey(QWidget& widget, QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_Alt,
                        type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
};

void AccessKeyCuesTest::underlinedOnlyWhileAltHeld() {
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&Файл"));
    QVERIFY(!underlined(bar));
    altKey(bar, QEvent::KeyPress);
    QVERIFY(underlined(bar));
    altKey(bar, QEvent::KeyRelease);
    QVERIFY(!underlined(bar));
}

void AccessKeyCuesTest::hiddenAgainWhenTheProgramLosesTheKeyboard() {
    QMenuBar bar;
    altKey(bar, QEvent::KeyPress);
    QVERIFY(underlined(bar));
    QEvent away(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &away);
    QVERIFY(!underlined(bar));
}

void AccessKeyCuesTest::wrappedOnce() {
    QStyle* style = QApplication::style();
    orvista::underlineAccessKeysWhileAltHeld();
    QCOMPARE(QApplication::style(), style);
}

QTEST_MAIN(AccessKeyCuesTest)
#include "tst_accesskeycues.moc"
