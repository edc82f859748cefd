// The about box as a real window on the offscreen screen.

#include "shell/frmabout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace orvista;

namespace {

// Counts over the whole application, not one frmAbout, so a box left open by an earlier test would
// also upset the counts expected below.
int visibleWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            ++count;
    return count;
}

} // namespace

class FrmAboutTest : public QObject {
    Q_OBJECT
private slots:
    void showsItsTexts();
    void drawsItsSeparatorAndBackground();
    void showingTwiceLeavesOneBox();
    void closes_data();
    void closes();
};

void FrmAboutTest::showsItsTexts() {
    frmAbout about;
    about.show();
    QWidget* window = about.window();
    QCOMPARE(window->windowTitle(), QStringLiteral("О программе"));
    QVERIFY(about.lblTitle->text().contains("Orvista"));
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Версия 5.0"));
    QVERIFY(about.lblDisclaimer->text().contains("психологические тесты"));
    QVERIFY(about.lblDisclaimer->text().contains("https://orvista.example.org/tests"));
    QVERIFY(about.Label1->text().startsWith('(') && about.Label1->text().endsWith(')'));
    QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
    QVERIFY(!about.picIcon->pixmap().isNull());

    // A fixed frame with a close box only.
    QCOMPARE(window->size(), QSize(382, 237));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // Every text fits its place: nothing is cut off at the bottom.
    for (QLabel* label : {about.lblTitle.data(), about.lblVersion.data(),
                          about.lblDisclaimer.data(), about.Label1.data()})
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(label->text()));
}

void FrmAboutTest::drawsItsSeparatorAndBackground() {
    frmAbout about;
    // grab() renders a widget that was never shown, so load() is enough here. The pixel positions
    // below equal widget positions only at a device pixel ratio of 1.
    about.load();
    const QImage image = about.window()->grab().toImage();
    QCOMPARE(image.pixelColor(370, 60), QColor(192, 192, 255));
    // Grey over white at the same height: an etched line from x 8 across.
    QCOMPARE(image.pixelColor(100, 112), QColor(128, 128, 128));
    // The line is two pixels high: grey in row 112, white in row 113, and row 114 is background
    // again. Column 7 is still background, so the line does not reach the left edge.
    QCOMPARE(image.pixelColor(100, 113), QColor(255, 255, 255));
    QCOMPARE(image.pixelColor(100, 114), QColor(192, 192, 255));
    QCOMPARE(image.pixelColor(7, 112), QColor(192, 192, 255));
}

void FrmAboutTest::showingTwiceLeavesOneBox() {
    frmAbout about;
    about.show();
    QWidget* first = about.window();
    about.show();
    // The same pointer shows that the second show() reused the window instead of building another.
    QCOMPARE(about.window(), first);
    QCOMPARE(visibleWindows(), 1);
    about.cmdOK_Click();
    // Polled, because the window may go only once the event loop runs, which QTRY_COMPARE lets it
    // do.
    QTRY_COMPARE(visibleWindows(), 0);
    // A show after an unload builds the box afresh.
    about.show();
    QVERIFY(about.isLoaded());
    QCOMPARE(visibleWindows(), 1);
}

void FrmAboutTest::closes_data() {
    QTest::addColumn<int>("key"); // 0: the close box; -1: a click on OK
    QTest::newRow("OK") << -1;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("close box") << 0;
}

void FrmAboutTest::closes() {
    QFETCH(int, key);
    frmAbout about;
    about.show();
    QWidget* window = about.window();
    // Without an active window QApplication::focusWidget() is null, and the key rows would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Taken before closing: a QPointer turns null when its object is destroyed, while the raw
    // pointer would dangle.
    QPointer<QWidget> tree = window;
    // The sign picks the way to close; anything above 0 is a Qt::Key value, such as Key_Escape.
    if (key < 0) {
        QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    } else if (key == 0) {
        window->close();
    } else {
        // The key goes to whichever widget the box itself gave the focus, as a user's key press
        // would.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && window->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key(key));
    }
    // Unloading must show at once, while the widgets may be destroyed later, so only the next
    // check waits.
    QVERIFY(!about.isLoaded());
    QTRY_VERIFY(tree.isNull());
    QCOMPARE(visibleWindows(), 0);
}

// Widgets need the QApplication that QTEST_MAIN creates; the guiless variant would not do.
QTEST_MAIN(FrmAboutTest)
#include "tst_frmabout.moc"
