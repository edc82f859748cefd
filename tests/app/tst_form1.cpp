// The real main window on the offscreen platform, inside a real Program: its state at load,
// a reload, dragging, keyboard answering, the hooks, ending, and a test taken press by press.

#include "support/currentfolder.h"
#include "support/lockfolder.h"
#include "support/menukeys.h"
#include "support/modalboxes.h"

#include "app/form1testview.h"
#include "app/program.h"
#include "platform/instance/instanceguard.h"
#include "runner/testpress.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

const QString example = QStringLiteral(ORVISTA_SOURCE_DIR "/tests/runner/data/example.tst");

// The colour a control really shows at a point of it, within a style's shading.
bool shows(QWidget* w, QPoint at, const QColor& expected) {
    const QImage picture = w->grab().toImage();
    const QColor seen = picture.pixelColor(at * picture.devicePixelRatio());
    const bool close = qAbs(seen.red() - expected.red()) <= 12 &&
                       qAbs(seen.green() - expected.green()) <= 12 &&
                       qAbs(seen.blue() - expected.blue()) <= 12;
    if (!close)
        qWarning() << w->metaObject()->className() << at << "shows" << seen << "not" << expected;
    return close;
}

// The widget's text as a screen reader reads it line by line: the line at the offset.
QString readerLineAt(QWidget* widget, int offset) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(widget);
    if (!box || !box->textInterface())
        return QStringLiteral("(no text)");
    int start = 0;
    int end = 0;
    return box->textInterface()->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
}

// The controls a screen reader reads first as the option's label.
QList<QObject*> labelsOf(QWidget* option) {
    QList<QObject*> labels;
    const auto relations =
        QAccessible::queryAccessibleInterface(option)->relations(QAccessible::Label);
    for (const auto& relation : relations)
        labels << relation.first->object();
    return labels;
}

} // namespace

class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initialState();
    void reloadKeepsTestStateAndTune();
    void choicesMoveCheckMarks_data();
    void choicesMoveCheckMarks();
    void schemesShow();
    void hooks_data();
    void hooks();
    void dragging_data();
    void dragging();
    void keyboardAnswering();
    void focusFollowsTheTest();
    void menuKeys_data();
    void menuKeys();
    void longCaptionWraps();
    void closingOtherWindowsKeepsRunning();
    void questionBoxTextUnchanged();
    void testTakenPressByPress();
    void ending_data();
    void ending();
    void secondCopyRefused();

private:
    QMainWindow* window() const { return static_cast<QMainWindow*>(form().window()); }
    // The surface of the client area, on which the controls lie.
    QWidget* clientArea() const { return window()->centralWidget(); }
    Form1& form() const { return program_->form1(); }
    void verifyLoadState();
    void openExampleTest();

    std::unique_ptr<LockFolder> lockFolder_;
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    std::unique_ptr<Program> program_;
    int exits_ = 0;
    // Whether the end leaves the event loop, as the program's own exit step does.
    bool endLeavesLoop_ = false;
};

void Form1Test::initTestCase() {
    lockFolder_ = std::make_unique<LockFolder>();
    QVERIFY(lockFolder_->isValid());
}

void Form1Test::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    exits_ = 0;
    endLeavesLoop_ = false;
    ProgramSetup setup;
    setup.exitStep = [this](int status) {
        QCOMPARE(status, 0);
        ++exits_;
        if (endLeavesLoop_)
            QCoreApplication::exit(status);
    };
    program_ = std::make_unique<Program>(std::move(setup));
    program_->start();
    QVERIFY(form().isLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void Form1Test::cleanup() {
    program_.reset();
    folder_.reset();
}

void Form1Test::verifyLoadState() {
    Form1& f = form();
    QMainWindow* w = window();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Программа оболочка для проведения тестов Orvista"));
    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!w->windowIcon().isNull());

    // The client area, 6870 x 4635 twips, with its top left at 2685, 2205 twips.
    QWidget* area = clientArea();
    QCOMPARE(area->size(), QSize(458, 309));
    QCOMPARE(area->mapToGlobal(QPoint(0, 0)), QPoint(179, 147));
    QVERIFY(shows(area, {457, 150}, QColor(255, 224, 192))); // the free column

    QCOMPARE(f.Label2->geometry(), QRect(0, 0, 457, 41));
    QVERIFY(shows(f.Label2, {100, 20}, QColor(255, 128, 0)));
    const struct {
        QPushButton* button;
        QRect place;
        QSize picture;
        const char* tip;
    } toolbar[] = {
        {f.Command2, {8, 0, 57, 41}, {36, 32}, "Открыть файл теста"},
        {f.Command4, {152, 0, 57, 41}, {33, 31}, "Распечатка результатов"},
        {f.Command6, {304, 0, 65, 41}, {32, 32}, "Инфо"},
        {f.Command7, {384, 0, 65, 41}, {32, 32}, "Всего доброго..."},
    };
    for (const auto& t : toolbar) {
        QCOMPARE(t.button->geometry(), t.place);
        QCOMPARE(t.button->iconSize(), t.picture);
        QVERIFY(!t.button->icon().isNull());
        QVERIFY(t.button->text().isEmpty());
        QCOMPARE(t.button->toolTip(), QString::fromUtf8(t.tip));
        QCOMPARE(t.button->accessibleName(), QString::fromUtf8(t.tip));
        QVERIFY(shows(t.button, {4, 20}, QColor(255, 128, 0)));
    }

    QCOMPARE(f.Text1->geometry(), QRect(0, 40, 457, 65));
    QCOMPARE(f.Text1->toPlainText(),
             QStringLiteral("Тест Вы можете скачать новейшие версии теста, а так \n"
                            "же файлы для проведения дополнительных тестов с \n"
                            "https://orvista.example.org/tests\n"));
    QCOMPARE(f.Text1->toolTip(), QStringLiteral("Отвечайте искренне (за вами не наблюдают)"));
    QCOMPARE(f.Text1->font().pointSizeF(), 12.0);
    QVERIFY(!f.Text1->isReadOnly());
    QCOMPARE(f.Text1->viewport()->palette().color(f.Text1->viewport()->backgroundRole()),
             QColor(255, 224, 192));

    const struct {
        QRadioButton* option;
        int top;
        const char* tip;
    } options[] = {{f.Check1, 104, "вариант ответа 1"},
                   {f.Check2, 152, "Вариант ответа 2"},
                   {f.Check3, 200, "Вариант ответа 3"}};
    for (const auto& o : options) {
        QCOMPARE(o.option->geometry(), QRect(0, o.top, 457, 49));
        QVERIFY(o.option->text().isEmpty());
        QVERIFY(!o.option->isChecked());
        QCOMPARE(o.option->toolTip(), QString::fromUtf8(o.tip));
        QCOMPARE(o.option->font().pointSizeF(), 12.0);
        QVERIFY(shows(o.option, {400, 25}, QColor(255, 224, 192)));
    }

    QCOMPARE(f.Command8->geometry(), QRect(0, 248, 457, 41));
    QCOMPARE(f.Command8->text(), QStringLiteral("Откройте файл теста"));
    QVERIFY(!f.Command8->isEnabled());
    QCOMPARE(f.Command8->font().pointSizeF(), 20.25);
    QVERIFY(f.Command8->font().bold());
    QVERIFY(shows(f.Command8, {6, 20}, QColor(255, 128, 128)));

    // The strip reaches below the client area; the fill is one pixel wide at load.
    QCOMPARE(f.ProgressBar1->geometry(), QRect(0, 288, 457, 25));
    QCOMPARE(f.PicFill->geometry(), QRect(1, 1, 1, 23));
    QVERIFY(shows(f.ProgressBar1, {1, 12}, QColor(0, 255, 0)));
    QVERIFY(shows(f.ProgressBar1, {200, 12}, QApplication::palette().color(QPalette::Base)));

    // The menus, in order, with the check marks of load.
    const QList<QAction*> bar = w->menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(shownCaption(bar[0]), QStringLiteral("Файл"));
    QCOMPARE(shownCaption(bar[1]), QStringLiteral("Опции"));
    QCOMPARE(shownCaption(bar[2]), QStringLiteral("О программе..."));
    QVERIFY(!bar[2]->menu());
    QCOMPARE(f.File->actions(), (QList<QAction*>{f.open, f.end1}));
    QCOMPARE(shownCaption(f.open), QStringLiteral("Открыть файл теста"));
    QCOMPARE(shownCaption(f.end1), QStringLiteral("Выход"));
    const QList<QAction*> opts = f.ops->actions();
    QCOMPARE(opts.size(), 4);
    QCOMPARE(opts[0], f.sovet.data());
    QCOMPARE(shownCaption(f.sovet), QStringLiteral("Показывать совет дня"));
    QVERIFY(!f.sovet->isEnabled());
    QVERIFY(!f.sovet->isChecked());
    QCOMPARE(opts[1]->menu(), f.Color.data());
    QCOMPARE(opts[2]->menu(), f.size.data());
    QCOMPARE(opts[3]->menu(), f.mus.data());
    QCOMPARE(shownCaption(f.Color->menuAction()), QStringLiteral("Цвета"));
    QCOMPARE(shownCaption(f.size->menuAction()), QStringLiteral("Размер"));
    QCOMPARE(shownCaption(f.mus->menuAction()), QStringLiteral("Музыка"));

    const struct {
        QAction* item;
        const char* caption;
        bool checked;
    } choices[] = {
        {f.pink, "Розовый", true},     {f.Blue, "Голубой", false},    {f.green, "Зеленый", false},
        {f.small, "Мелкий", false},    {f.mid, "Средний", true},      {f.big, "Большой", false},
        {f.off, "Выключить", true},    {f.sail, "Sailormoon", false}, {f.daleko, "Daleko", false},
        {f.variete, "Variete", false},
    };
    for (const auto& c : choices) {
        QCOMPARE(shownCaption(c.item), QString::fromUtf8(c.caption));
        QCOMPARE(c.item->isChecked(), c.checked);
    }
    // No shortcut keys; every entry has an access key of its own within its menu.
    for (QWidget* menu :
         std::initializer_list<QWidget*>{w->menuBar(), f.File, f.ops, f.Color, f.size, f.mus}) {
        QCOMPARE(accessKeyFaults(menu->actions()), QStringList());
        for (QAction* a : menu->actions())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }
}

void Form1Test::openExampleTest() {
    QCOMPARE(program_->files().openInput(FileNumber::test, example), OpenStatus::Ok);
    QVERIFY(QuestionCountFile::write(program_->files(), 2) != 0);
    form().testOpened();
}

void Form1Test::initialState() {
    verifyLoadState();
}

void Form1Test::reloadKeepsTestStateAndTune() {
    ModalBoxes boxes; // the player's own box, where the tune cannot be played here
    Form1& f = form();
    openExampleTest();
    f.Check1->setChecked(true);
    QTest::mouseClick(f.Command8, Qt::LeftButton);
    QCOMPARE(f.testState().recordsRead, 2);
    QVERIFY(!f.testState().score.isEmpty());
    f.green->trigger();
    f.big->trigger();
    f.sail->trigger();
    QVERIFY(f.sail->isChecked());
    // That the tune plays on and «Выключить» still silences it after the reload is heard in
    // the music tests.

    f.unload();
    QVERIFY(!f.isLoaded());
    f.show();
    QVERIFY(f.isLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    verifyLoadState();

    QCOMPARE(f.testState().recordsRead, 0);
    QVERIFY(f.testState().score.isEmpty());
    QCOMPARE(f.testState().band3Upper.toNumber(), 30.0); // the rest waits for the next test
    for (const SeenBox& box : boxes.seen()) // the first copy never meets the second-copy box
        QVERIFY(box.title != QStringLiteral("Ошибка"));
}

void Form1Test::choicesMoveCheckMarks_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("group");
    const QStringList colours{"pink", "Blue", "green"};
    const QStringList sizes{"small", "mid", "big"};
    const QStringList tunes{"off", "sail", "daleko", "variete"};
    for (const QString& item : colours)
        QTest::newRow(qPrintable(item)) << item << colours;
    for (const QString& item : sizes)
        QTest::newRow(qPrintable(item)) << item << sizes;
    for (const QString& item : tunes)
        QTest::newRow(qPrintable(item)) << item << tunes;
}

void Form1Test::choicesMoveCheckMarks() {
    QFETCH(QString, item);
    QFETCH(QStringList, group);
    ModalBoxes boxes; // the player's own box, where the tune cannot be played here
    Form1& f = form();
    const QHash<QString, QAction*> actions{
        {"pink", f.pink},     {"Blue", f.Blue},      {"green", f.green}, {"small", f.small},
        {"mid", f.mid},       {"big", f.big},        {"off", f.off},     {"sail", f.sail},
        {"daleko", f.daleko}, {"variete", f.variete}};
    // From another item first, then the item itself twice: it stays the one checked.
    actions[group.last() == item ? group.first() : group.last()]->trigger();
    actions[item]->trigger();
    actions[item]->trigger();
    for (const QString& other : group)
        QCOMPARE(actions[other]->isChecked(), other == item);
}

void Form1Test::schemesShow() {
    // The appearance choices reach what the controls really show, enabled or not.
    Form1& f = form();
    f.Blue->trigger();
    QVERIFY(shows(clientArea(), {457, 150}, QColor(192, 192, 255)));
    QVERIFY(shows(f.Check3, {400, 25}, QColor(192, 192, 255)));
    QVERIFY(shows(f.Command8, {6, 20}, QColor(128, 128, 255)));
    QVERIFY(shows(f.Label2, {100, 20}, QColor(255, 128, 0)));
    f.small->trigger();
    QCOMPARE(f.Check1->font().pointSizeF(), 8.0);
    QCOMPARE(f.Text1->font().pointSizeF(), 8.0);
    QCOMPARE(f.Command8->font().pointSizeF(), 20.25);
}

void Form1Test::longCaptionWraps() {
    // A caption wider than its band is drawn on two lines, not cut off at the right edge.
    Form1& f = form();
    const QString caption = QStringLiteral("Очень длинный вариант ответа, который никак не "
                                           "помещается в одну строку на экране программы");
    f.Check1->setText(caption);
    const QImage picture = f.Check1->grab().toImage();
    // Lines of text are runs of rows with ink right of the round mark, apart by blank rows.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 30; x < picture.width() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 100;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    QCOMPARE(lines, 2);
}

void Form1Test::closingOtherWindowsKeepsRunning() {
    // Only the exit commands end the program: the about box's Esc and the chooser's close
    // box close just their own window. Qt's quit-on-last-window acts only inside exec().
    QTimer::singleShot(0, [this] {
        program_->about().show();
        QTest::keyClick(program_->about().window(), Qt::Key_Escape);
        program_->chooser().show();
        program_->chooser().window()->close();
    });
    QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 7);
    QVERIFY(!program_->about().isLoaded());
    QVERIFY(!program_->chooser().isLoaded());
    QVERIFY(!program_->hasEnded());
    QCOMPARE(exits_, 0);
    QVERIFY(form().isLoaded());
}

void Form1Test::questionBoxTextUnchanged() {
    // What the runner reads back from the question box (and hands on as the result) is the
    // text it put there: no-break spaces and line breaks included.
    Form1TestView view(form());
    const QString text = QStringLiteral("5\u00A0лет,\nвторая строка");
    view.setText1(text);
    QCOMPARE(view.text1(), text);
}

void Form1Test::hooks_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("hook");
    QTest::newRow("folder button") << "Command2"
                                   << "chooser";
    QTest::newRow("open") << "open"
                          << "chooser";
    QTest::newRow("printer button") << "Command4"
                                    << "lookup";
    QTest::newRow("info button") << "Command6"
                                 << "about";
    QTest::newRow("help") << "help"
                          << "about";
}

void Form1Test::hooks() {
    QFETCH(QString, trigger);
    QFETCH(QString, hook);
    Form1& f = form();
    QStringList called;
    f.showChooser = [&] { called << "chooser"; };
    f.showLookup = [&] { called << "lookup"; };
    f.showAbout = [&] { called << "about"; };
    const QHash<QString, QPushButton*> buttons{
        {"Command2", f.Command2}, {"Command4", f.Command4}, {"Command6", f.Command6}};
    if (buttons.contains(trigger))
        QTest::mouseClick(buttons[trigger], Qt::LeftButton);
    else
        (trigger == "open" ? f.open : f.help)->trigger();
    QCOMPARE(called, QStringList{hook});
}

void Form1Test::dragging_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("free column, left") << "free" << int(Qt::LeftButton) << true;
    QTest::newRow("free column, right") << "free" << int(Qt::RightButton) << true;
    QTest::newRow("free column, middle") << "free" << int(Qt::MiddleButton) << true;
    for (const char* control :
         {"Label2", "Command2", "Text1", "Check1", "Command8", "ProgressBar1", "PicFill"})
        QTest::newRow(control) << control << int(Qt::LeftButton) << false;
}

void Form1Test::dragging() {
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(bool, moves);
    Form1& f = form();
    const QHash<QString, QWidget*> controls{{"Label2", f.Label2},
                                            {"Command2", f.Command2},
                                            {"Text1", f.Text1},
                                            {"Check1", f.Check1},
                                            {"Command8", f.Command8},
                                            {"PicFill", f.PicFill},
                                            {"ProgressBar1", f.ProgressBar1}};
    // The free column is the one pixel right of the controls; on a control, a point of it
    // that lies on nothing else (the strip's point is beyond the fill).
    QPoint point(457, 150);
    if (controls.contains(where)) {
        QWidget* c = controls[where];
        point = c->mapTo(clientArea(), where == "ProgressBar1" ? QPoint(300, c->height() / 2)
                                                               : c->rect().center());
    }
    QMainWindow* w = window();
    QWindow* handle = w->windowHandle();
    const QPoint inWindow = clientArea()->mapTo(w, point);
    const QPoint before = w->pos();
    const auto b = static_cast<Qt::MouseButton>(button);

    // The mouse goes 30 left and 20 down; when the window follows, the pointer is back
    // where it was in the window for the release.
    const QPoint drag(-30, 20);
    QTest::mousePress(handle, b, {}, inWindow);
    QTest::mouseMove(handle, inWindow + drag);
    QTest::mouseRelease(handle, b, {}, moves ? inWindow : inWindow + drag);

    if (!moves) {
        QCOMPARE(w->pos(), before);
        return;
    }
    // Offscreen there is no window manager to move it: the window follows the mouse.
    QCOMPARE(w->pos(), before + drag);
    // Let go, it stays where it was put while the mouse moves on.
    QTest::mouseMove(handle, inWindow - drag);
    QCOMPARE(w->pos(), before + drag);
}

void Form1Test::keyboardAnswering() {
    Form1& f = form();
    QMainWindow* w = window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    f.Command2->setFocus();

    // Enter does nothing while the big button cannot be pressed.
    QTest::keyClick(f.Command2, Qt::Key_Return);
    QVERIFY(f.testState().recordsRead == 0);

    openExampleTest();
    QTest::keyClick(f.Command2, Qt::Key_Return);
    QCOMPARE(f.Text1->toPlainText(), QStringLiteral("Вопрос 1"));
    QTest::keyClick(f.Command2, Qt::Key_2);
    QVERIFY(f.Check2->isChecked());
    QTest::keyClick(f.Command2, Qt::Key_3);
    QVERIFY(f.Check3->isChecked() && !f.Check2->isChecked());
    QTest::keyClick(f.Check3, Qt::Key_Enter);
    QCOMPARE(f.Text1->toPlainText(), QStringLiteral("Вопрос 2"));
    QCOMPARE(f.testState().score.toNumber(), 40.0);

    // In the question box the digits and Enter answer as well; other keys edit the box, and
    // Tab leaves it.
    f.Text1->setFocus();
    QTest::keyClick(f.Text1, Qt::Key_Tab);
    QVERIFY(!f.Text1->hasFocus());
    f.Text1->setFocus();
    QTest::keyClick(f.Text1, Qt::Key_1);
    QVERIFY(f.Check1->isChecked() && f.Check1->hasFocus());
    f.Text1->setFocus();
    QTest::keyClicks(f.Text1, QStringLiteral("x"));
    QTest::keyClick(f.Text1, Qt::Key_Return);
    QCOMPARE(f.testState().recordsRead, 4);
    QCOMPARE(f.testState().score.toNumber(), 140.0);
    QCOMPARE(f.Text1->toPlainText(), QStringLiteral("Спасибо за ответы"));
}

void Form1Test::focusFollowsTheTest() {
    Form1& f = form();
    QMainWindow* w = window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    // A test opened: the keyboard is on the button that starts it.
    openExampleTest();
    QVERIFY(f.Command8->hasFocus());

    // Each question: the focus on its first option, not chosen, which names the question
    // as its label for a screen reader until the focus leaves it.
    f.Command8->click();
    QVERIFY(f.Check1->hasFocus() && !f.Check1->isChecked());
    QCOMPARE(labelsOf(f.Check1), QList<QObject*>{f.Text1.data()});
    QTest::keyClick(f.Check1, Qt::Key_2);
    QVERIFY(f.Check2->hasFocus() && f.Check2->isChecked());
    QVERIFY(labelsOf(f.Check1).isEmpty() && labelsOf(f.Check2).isEmpty());
    // Also where the focus was on the first option already.
    QTest::keyClick(f.Check2, Qt::Key_1);
    f.Command8->click();
    QVERIFY(f.Check1->hasFocus());
    QCOMPARE(labelsOf(f.Check1), QList<QObject*>{f.Text1.data()});
    // A key that answers names no question.
    QTest::keyClick(f.Check1, Qt::Key_1);
    QVERIFY(labelsOf(f.Check1).isEmpty());

    // The wrap-up has nothing to choose: the focus is on its text, read whole.
    f.Text1->setPlainText(QString());
    f.Command8->click();
    QVERIFY(f.Text1->hasFocus());
    QCOMPARE(readerLineAt(f.Text1, 0), QStringLiteral("Спасибо за ответы"));

    // A long question, wrapped on screen, is one line for a screen reader.
    const QString question = QStringLiteral("Вопрос длиной в несколько строк окна: ") +
                             QString(QStringLiteral("слово ")).repeated(40);
    Form1TestView(f).setText1(question);
    QVERIFY(f.Text1->document()->firstBlock().layout()->lineCount() > 1);
    QCOMPARE(readerLineAt(f.Text1, 5), question);
}

void Form1Test::menuKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text"); // the letter typed; Cyrillic, so given as text
    QTest::addColumn<QString>("opens");
    QTest::newRow("F10") << int(Qt::Key_F10) << QString() << "Файл";
    QTest::newRow("Alt+Ф") << 0x424 << "ф"
                           << "Файл";
    QTest::newRow("Alt+О") << 0x41e << "о"
                           << "Опции";
}

void Form1Test::menuKeys() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, opens);
    QMainWindow* w = window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(menuOpenedBy(*w, *w->menuBar(), key, text), opens);
}

void Form1Test::testTakenPressByPress() {
    Form1& f = form();
    int resultsShown = 0;
    QString clipboardAtResults;
    f.showResults = [&] {
        ++resultsShown;
        clipboardAtResults = QGuiApplication::clipboard()->text();
        f.clearQuestionText();
    };
    openExampleTest();
    QVERIFY(f.Command8->isEnabled());
    QCOMPARE(f.Command8->text(), QStringLiteral("Начать тестирование"));

    const int inside = f.ProgressBar1->contentsRect().width();
    const struct {
        QRadioButton* answer; // chosen before the press
        const char* question;
        const char* option2;
        int fillWidth;
    } presses[] = {
        {nullptr, "Вопрос 1", "нет", (inside + 1) / 2},
        {f.Check2, "Вопрос 2", "редко", (inside * 3 + 2) / 4},
        {f.Check3, "Спасибо за ответы", "", inside},
    };
    for (const auto& p : presses) {
        if (p.answer)
            QTest::mouseClick(p.answer, Qt::LeftButton, {}, QPoint(10, p.answer->height() / 2));
        QTest::mouseClick(f.Command8, Qt::LeftButton);
        QCOMPARE(f.Command8->text(), QStringLiteral("Следующий вопрос"));
        QCOMPARE(f.Text1->toPlainText(), QString::fromUtf8(p.question));
        QCOMPARE(f.Check2->text(), QString::fromUtf8(p.option2));
        QVERIFY(!f.Check1->isChecked() && !f.Check2->isChecked() && !f.Check3->isChecked());
        QVERIFY(qAbs(f.PicFill->width() - p.fillWidth) <= 1);
        QCOMPARE(f.PicFill->height(), f.ProgressBar1->contentsRect().height());
    }
    QCOMPARE(resultsShown, 0);

    QTest::mouseClick(f.Command8, Qt::LeftButton);
    QCOMPARE(resultsShown, 1);
    QCOMPARE(clipboardAtResults, QStringLiteral("Итог 4")); // 20 + 400
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Итог 4"));
    QCOMPARE(f.PicFill->width(), inside); // 125 stays clipped to the strip
    QCOMPARE(f.Text1->toPlainText(), QString());

    // Finished: pressing again changes nothing but the caption.
    QTest::mouseClick(f.Command8, Qt::LeftButton);
    QCOMPARE(resultsShown, 1);
    QCOMPARE(f.Text1->toPlainText(), QString());
    QCOMPARE(f.Command8->text(), QStringLiteral("Следующий вопрос"));

    // A test opened again from the chooser starts afresh.
    program_->files().close(FileNumber::test);
    openExampleTest();
    QCOMPARE(f.testState().recordsRead, 0);
    QVERIFY(f.testState().score.isEmpty());
}

void Form1Test::ending_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("trefoil button") << "Command7";
    QTest::newRow("Выход") << "end1";
    // What the window manager sends for Alt+F4 or the close box of a frame.
    QTest::newRow("the window manager's close") << "close";
}

void Form1Test::ending() {
    QFETCH(QString, how);
    Form1& f = form();
    openExampleTest();
    QTest::mouseClick(f.Command8, Qt::LeftButton);

    // As the program's own exit step does, the end leaves the event loop the program runs in.
    endLeavesLoop_ = true;
    QTimer::singleShot(0, this, [&] {
        if (how == QLatin1String("Command7")) {
            QTest::mouseClick(f.Command7, Qt::LeftButton);
        } else if (how == QLatin1String("end1")) {
            f.end1->trigger();
        } else {
            QCloseEvent close;
            QCoreApplication::sendEvent(window()->windowHandle(), &close);
        }
    });
    QTimer stillRunning; // the way out when the program does not end
    stillRunning.setSingleShot(true);
    connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stillRunning.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);

    QCOMPARE(exits_, 1);
    QVERIFY(program_->hasEnded());
    QVERIFY(!f.isLoaded());
    QVERIFY(!program_->files().isOpen(FileNumber::test));
    QVERIFY(!program_->files().isOpen(FileNumber::questionCountRead));
    // Nothing runs once ended, a second end included.
    program_->end();
    f.endProgram();
    QCOMPARE(exits_, 1);

    // Once the program is gone, as after main() returns, its lock is free for the next copy.
    program_.reset();
    QCOMPARE(lockFolder_->holder(), 0);
    InstanceGuard next;
    QVERIFY(!next.anotherCopyRunning());
}

void Form1Test::secondCopyRefused() {
    // This test's Program is the first copy; a second one in the same process is refused.
    ModalBoxes boxes({ModalBoxes::accept()});
    int exits = 0;
    {
        ProgramSetup setup;
        setup.exitStep = [&](int) { ++exits; };
        Program second(std::move(setup));
        second.start();
        QVERIFY(!second.form1().isLoaded());
        QVERIFY(second.hasEnded());
    }
    QCOMPARE(exits, 1);
    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen()[0].title, QStringLiteral("Ошибка"));
    QCOMPARE(boxes.seen()[0].text, QStringLiteral("Зачем Вам 2 экземпляра - с одним управтесь!"));
    QCOMPARE(boxes.seen()[0].icon, QMessageBox::Warning);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w == window() || !w->isVisible() || qobject_cast<QMessageBox*>(w));

    // The first copy goes on as before, also through a reload of its window.
    form().unload();
    form().show();
    QVERIFY(form().isLoaded());
    QCOMPARE(boxes.seen().size(), 1);
    QVERIFY(!program_->hasEnded());
}

QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
