// The menus' access letters show only while Alt is held, and come back hidden when the Alt
// key's release goes to another program. The menu bar's overflow button, whose picture the
// style makes only when it is first used, still shows the style's own picture.

#include "platform/widgets/accesskeycues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

// The style installed by initTestCase serves all the cases, and so does its record of whether Alt
// is held. A case that presses Alt therefore has to end it, by a release or by deactivation, or a
// later one would start with the letters underlined.
class AccessKeyCuesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { orvista::underlineAccessKeysWhileAltHeld(); }
    void underlinedOnlyWhileAltHeld();
    void hiddenAgainWhenTheProgramLosesTheKeyboard();
    void wrappedOnce();
    void overflowButtonShowsTheStylesPicture();

private:
    static bool underlined(const QWidget& widget) {
        // Asks through the widget's own style, as a menu does when it draws its captions.
        return widget.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &widget) != 0;
    }
    static void altKey(QWidget& widget, QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_Alt,
                        type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
        // sendEvent() delivers before it returns, so the style can be asked on the next line
        // without running the event loop.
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
    // Stands in for switching programs with Alt held: no release follows, so the deactivation
    // alone has to end the underlining.
    QEvent away(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &away);
    QVERIFY(!underlined(bar));
}

void AccessKeyCuesTest::wrappedOnce() {
    QStyle* style = QApplication::style();
    // The second call, after the one in initTestCase; an unchanged pointer shows that no second
    // wrapper was put around the first.
    orvista::underlineAccessKeysWhileAltHeld();
    QCOMPARE(QApplication::style(), style);
}

void AccessKeyCuesTest::overflowButtonShowsTheStylesPicture() {
    // Too narrow for the four captions, which forces the menu bar to bring up its overflow button.
    constexpr int narrowWidth = 60;
    QMenuBar bar;
    for (const char* caption : {"&Файл", "&Опции", "&Музыка", "О &программе..."})
        bar.addMenu(QString::fromUtf8(caption));
    bar.setFixedWidth(narrowWidth);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The name is internal to Qt, so a Qt that renames the button fails at the check below.
    auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(overflow);
    QTRY_VERIFY(overflow->isVisible());

    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(proxy);
    // A fresh, unwrapped style of the same kind as the wrapped one supplies the reference picture.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(proxy->baseStyle()->name()));
    QVERIFY(plain);
    const QIcon expected = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon shown = overflow->icon();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.availableSizes(), expected.availableSizes());
    const QSize size = overflow->iconSize();
    // Compared pixel by pixel, since two different pictures could still offer the same sizes.
    QCOMPARE(shown.pixmap(size).toImage(), expected.pixmap(size).toImage());
    QCOMPARE(shown.pixmap(size, QIcon::Disabled).toImage(),
             expected.pixmap(size, QIcon::Disabled).toImage());
}

QTEST_MAIN(AccessKeyCuesTest)
#include "tst_accesskeycues.moc"
