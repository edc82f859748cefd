// Where the windows go and which one has the keyboard, with a window manager (openbox) and
// without one: the built program on a private display, driven by real clicks and keys, read
// back through the X server and the window manager's own properties.

#include "support/programonx.h"
#include "support/xsession.h"

#include <QTest>

using namespace orvista::testsupport;

using Manager = XSession::Manager;

class WindowManagerTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void aboutBoxFrameCentred_data() { managers(); }
    void aboutBoxFrameCentred();
    void chooserAboveAfterNextTest_data() { managers(); }
    void chooserAboveAfterNextTest();
    void mainWindowAnswersAfterConfirm_data() { managers(); }
    void mainWindowAnswersAfterConfirm();
    void dialogsStayOverTheirWindow_data();
    void dialogsStayOverTheirWindow();

private:
    static void managers();
    // A session with the program running in it, a test of one question in its folder.
    bool startProgram(Manager manager);
    // Takes the test once, up to its results window, which stays open.
    quint32 takeTestOnce();

    std::unique_ptr<XSession> x_;
    std::unique_ptr<ProgramOnX> program_;
};

void WindowManagerTest::managers() {
    QTest::addColumn<Manager>("manager");
    QTest::newRow("no window manager") << Manager::None;
    QTest::newRow("openbox") << Manager::Openbox;
}

void WindowManagerTest::cleanup() {
    program_.reset();
    x_.reset();
}

bool WindowManagerTest::startProgram(Manager manager) {
    program_.reset();
    x_ = std::make_unique<XSession>(manager);
    if (!x_->start()) {
        qWarning() << x_->error();
        return false;
    }
    program_ = std::make_unique<ProgramOnX>(*x_);
    if (!program_->writeTest(QStringLiteral("one.tst"), oneQuestionTest) || !program_->start()) {
        qWarning() << program_->error();
        return false;
    }
    return true;
}

quint32 WindowManagerTest::takeTestOnce() {
    if (!program_->pickAndConfirm(program_->openChooser()) ||
        !program_->waitForKeyboard(program_->mainWindow()))
        return 0;
    return program_->answerOneQuestion(QStringLiteral("1"));
}

void WindowManagerTest::aboutBoxFrameCentred() {
    QFETCH(Manager, manager);
    ORVISTA_REQUIRE_TOOLS(xTools(manager));
    QVERIFY(startProgram(manager));

    x_->click(program_->onMain(ProgramOnX::infoButton));
    const quint32 about = x_->waitForWindow(ProgramOnX::aboutTitle());
    QVERIFY(about);
    // The frame the user sees, title bar and borders included, has its middle on the
    // screen's middle; without a window manager there is no frame and the window is it.
    const QPoint screenMiddle = XSession::screen().center();
    QRect frame;
    const bool centred = waitUntil(
        [&] {
            frame = x_->frameGeometry(about);
            const QPoint off = frame.center() - screenMiddle;
            return qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1;
        },
        3000);
    QVERIFY2(centred, qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                                     .arg(frame.x())
                                     .arg(frame.y())
                                     .arg(frame.width())
                                     .arg(frame.height())
                                     .arg(XSession::screen().width())
                                     .arg(XSession::screen().height())));
    if (manager == Manager::Openbox)
        QVERIFY(frame.height() > x_->clientGeometry(about).height());
}

void WindowManagerTest::chooserAboveAfterNextTest() {
    QFETCH(Manager, manager);
    ORVISTA_REQUIRE_TOOLS(xTools(manager));
    QVERIFY(startProgram(manager));

    const quint32 results = takeTestOnce();
    QVERIFY(results);
    const quint32 chooser = program_->openChooser();
    QVERIFY(chooser);
    const quint32 oldMain = program_->mainWindow();

    x_->click(program_->onResults(results, ProgramOnX::nextTestButton));
    // The main window is loaded afresh: a new window.
    quint32 main = 0;
    QVERIFY(waitUntil([&] {
        main = x_->findWindow(ProgramOnX::mainTitle());
        return main != 0 && main != oldMain;
    }));
    QVERIFY(waitUntil([&] { return !x_->isVisible(results); }));
    QVERIFY(x_->isVisible(chooser));
    const bool chooserOnTop = waitUntil(
        [&] {
            const QList<quint32> order = x_->stacking();
            return order.indexOf(chooser) > order.indexOf(main) && order.indexOf(main) >= 0;
        },
        3000);
    QVERIFY2(chooserOnTop, "the chooser lies below the main window");
    QVERIFY2(program_->waitForKeyboard(chooser, 3000), "the chooser has not the keyboard");
    if (manager == Manager::Openbox)
        QCOMPARE(x_->activeWindow(), chooser);
}

void WindowManagerTest::mainWindowAnswersAfterConfirm() {
    QFETCH(Manager, manager);
    ORVISTA_REQUIRE_TOOLS(xTools(manager));
    QVERIFY(startProgram(manager));

    QVERIFY(takeTestOnce());
    QCOMPARE(x_->selection(QStringLiteral("clipboard")), QStringLiteral("Итог 1"));

    // The next test from the main window's folder button, the first results still open. The
    // first «Конечно !» closes the test before, the second opens the pick.
    const quint32 chooser = program_->openChooser();
    QVERIFY(chooser);
    QVERIFY(program_->pickAndConfirm(chooser, 2));
    const quint32 main = program_->mainWindow();
    QVERIFY2(program_->waitForKeyboard(main, 3000), "the main window has not the keyboard");
    if (manager == Manager::Openbox)
        QCOMPARE(x_->activeWindow(), main);

    // Keys 3 and Enter answer the test: the third option's result is handed on.
    program_->answerOneQuestion(QStringLiteral("3"));
    QVERIFY(waitUntil(
        [&] { return x_->selection(QStringLiteral("clipboard")) == QStringLiteral("Итог 4"); },
        5000));
    QVERIFY2(program_->isRunning(), qPrintable(program_->report()));
}

// Each dialog names the window it stands over, and one click on the main window, which the
// window manager raises, buries none of them: the chooser with «Конечно !», the about box,
// the lookup's name box, the results window's save box.
void WindowManagerTest::dialogsStayOverTheirWindow_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("chooser") << QStringLiteral("chooser");
    QTest::newRow("about box") << QStringLiteral("about");
    QTest::newRow("lookup's name box") << QStringLiteral("lookup");
    QTest::newRow("save box") << QStringLiteral("save");
}

void WindowManagerTest::dialogsStayOverTheirWindow() {
    QFETCH(QString, dialog);
    ORVISTA_REQUIRE_TOOLS(xTools(Manager::Openbox));
    QVERIFY(startProgram(Manager::Openbox));
    const quint32 main = program_->mainWindow();

    quint32 box = 0;
    quint32 owner = main;
    if (dialog == QLatin1String("chooser")) {
        box = program_->openChooser();
    } else if (dialog == QLatin1String("about")) {
        x_->click(program_->onMain(ProgramOnX::infoButton));
        box = x_->waitForWindow(ProgramOnX::aboutTitle());
    } else if (dialog == QLatin1String("lookup")) {
        x_->click(program_->onMain(ProgramOnX::printerButton));
        box = x_->waitForWindow(ProgramOnX::inputBoxTitle());
    } else {
        owner = takeTestOnce();
        QVERIFY(owner);
        x_->click(program_->onResults(owner, ProgramOnX::saveButton));
        box = x_->waitForWindow(ProgramOnX::inputBoxTitle());
    }
    QVERIFY(box);
    QCOMPARE(x_->transientFor(box), owner);

    // The question box's left end, which none of the dialogs covers.
    x_->click(program_->onMain(QPoint(20, 72)));
    QVERIFY(waitUntil([&] { return x_->stacking().indexOf(main) >= 0; }));
    QTest::qWait(500); // for the window manager to have raised what it raises
    const QList<quint32> order = x_->stacking();
    QVERIFY2(order.indexOf(box) > order.indexOf(main) && order.indexOf(box) > order.indexOf(owner),
             "the dialog lies below its window");
    QVERIFY(x_->isVisible(box));
    QVERIFY2(program_->isRunning(), qPrintable(program_->report()));
}

QTEST_GUILESS_MAIN(WindowManagerTest)
#include "tst_windowmanager.moc"
