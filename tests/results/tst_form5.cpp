// The results window as a real window on the offscreen platform, with real files in a
// temporary current folder and, for Print, the real CUPS queue.

#include "support/ansibytes.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/menukeys.h"
#include "support/modalboxes.h"
#include "support/printqueue.h"
#include "support/silentprintserver.h"

#include "platform/files/ansitext.h"
#include "platform/files/sequentialfiles.h"
#include "platform/print/windowprinter.h"
#include "results/form5.h"
#include "testfile/questioncountfile.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <memory>

using namespace orvista;
using namespace orvista::testsupport;
using namespace std::chrono_literals;

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A literal ampersand in a menu item is written doubled, since a single one marks the access key.
// Undoing this turns "A && B" back into "A & B", the family name to compare with a font.
QString menuText(const QAction* item) {
    return item->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

// Pixels of a page close to a colour, channel by channel.
int pixelsNear(const QImage& page, QColor colour) {
    // Each channel must differ by less than 60, so against (255, 0, 255) a pixel (200, 50, 210)
    // counts, being off by 55, 50 and 45, while one off by exactly 60 does not. Grey can't pass
    // for a pure red, green or blue, as it would need one channel near full and another near zero.
    constexpr int tolerance = 60;
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        // The scan line is read as whole QRgb values, so the page has to be an image of 32 bits a
        // pixel.
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (std::abs(qRed(line[x]) - colour.red()) < tolerance &&
                std::abs(qGreen(line[x]) - colour.green()) < tolerance &&
                std::abs(qBlue(line[x]) - colour.blue()) < tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls each _data slot first to fill
// that test's table. init() and cleanup() go around every single row, so each row has its own
// current folder, file table, printer and window, and nothing carries over from one row to the
// next.
class TestForm5 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowFrame();
    void menuKeys_data();
    void menuKeys();
    void loadStep_data();
    void loadStep();
    void fontMenu();
    void fontCommands_data();
    void fontCommands();
    void editCommands_data();
    void editCommands();
    void save_data();
    void save();
    void failedSaveKeepsEarlierResult();
    void saveToFullDevice();
    void nextTest_data();
    void nextTest();
    void exitCommands_data();
    void exitCommands();
    void printShowsOnlyNextTest();
    void printFailureIsReported();
    void printWaitsWithoutFreezing();
    void printAnswerAfterNextTest();

private:
    // Loads the window with the text on the clipboard, as the runner does at a test's end.
    void showWith(const QString& text);
    QString text1() const;

    // Declared before what uses it: members go in reverse order, so the window goes first and the
    // folder last, even if cleanup() has not run.
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    std::unique_ptr<SequentialFiles> files_;
    std::unique_ptr<WindowPrinter> printer_;
    std::unique_ptr<Form5> form_;
    // Names of the hooks the window has called, in call order. Some tests add the state they
    // found, and clear the list after the load, which itself logs clearMainText.
    QStringList log_;
};

void TestForm5::initTestCase() {
    // The save tests expect this same name as the title of the warning box.
    QApplication::setApplicationDisplayName(QStringLiteral("Orvista"));
}

void TestForm5::init() {
    // The folder comes first because the tests use bare file names, which resolve against the
    // current folder. The files and the printer come before the window, whose constructor is given
    // both.
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    files_ = std::make_unique<SequentialFiles>();
    printer_ = std::make_unique<WindowPrinter>();
    form_ = std::make_unique<Form5>(*files_, *printer_);
    log_.clear();
    // The hooks only log their names here, so endProgram leaves the test process running. A test
    // that needs more from a hook assigns its own after this; for clearMainText that has to happen
    // before show(), which calls it.
    form_->clearMainText = [this] { log_ << QStringLiteral("clearMainText"); };
    form_->reloadMain = [this] { log_ << QStringLiteral("reloadMain"); };
    form_->showChooser = [this] { log_ << QStringLiteral("showChooser"); };
    form_->unloadMain = [this] { log_ << QStringLiteral("unloadMain"); };
    form_->endProgram = [this] { log_ << QStringLiteral("endProgram"); };
}

void TestForm5::cleanup() {
    // The window goes before the files it was given, and the folder goes last, once nothing works
    // in it. The printer stays until the next init() replaces it, by which time the window is
    // gone.
    form_.reset();
    files_.reset();
    folder_.reset();
}

void TestForm5::showWith(const QString& text) {
    // The clipboard has to be filled before show(), because the window picks up its result from
    // there while loading.
    QGuiApplication::clipboard()->setText(text);
    form_->show();
    QVERIFY(form_->isLoaded());
}

QString TestForm5::text1() const {
    // Paragraph ends come back as a single \n, even where the text was loaded with \r\n, so
    // expected texts are written with \n.
    return form_->Text1->toPlainText();
}

void TestForm5::windowFrame() {
    showWith(QStringLiteral("итог"));
    QWidget* window = form_->window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Ответ"));
    QVERIFY(!window->windowIcon().pixmap(16).isNull());
    const Qt::WindowFlags flags = window->windowFlags();
    // With the customize hint set and none of the button hints below, the title bar is asked for
    // without buttons or a system menu.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // A close request from outside (a window manager's button, Alt+F4) is turned down.
    QVERIFY(!window->close());
    QVERIFY(form_->isLoaded());
    QVERIFY(window->isVisible());

    // The inside area, below the menu bar, sits where the layout puts it.
    QCOMPARE(QRect(form_->insideArea->mapToGlobal(QPoint(0, 0)), form_->insideArea->size()),
             QRect(twips(5790), twips(1965), twips(5685), twips(4770)));

    // The keyboard starts on the result, which a screen reader names and reads a paragraph
    // at a time, however the box wraps it.
    QCOMPARE(window->focusWidget(), form_->Text1.data());
    QCOMPARE(form_->Text1->accessibleName(), QStringLiteral("Результат"));
    // The phrase is 20 characters long, so 20 copies make a paragraph of 400, meant to wrap over
    // several lines on screen.
    const QString result = QString(QStringLiteral("Длинный итог теста. ")).repeated(20);
    form_->Text1->setPlainText(result + QStringLiteral("\nВторой абзац"));
    QAccessibleTextInterface* read =
        QAccessible::queryAccessibleInterface(form_->Text1)->textInterface();
    QVERIFY(read);
    int start = 0;
    int end = 0;
    // Offset 3 lies in the first paragraph. The line reported there has to be all 400 characters
    // and the closing \n, not just the piece the box shows on its first row.
    QCOMPARE(read->textAtOffset(3, QAccessible::LineBoundary, &start, &end), result + '\n');
    // The focus order among the controls, passing over their inner parts.
    const QList<QWidget*> controls{form_->Text1, form_->Command1, form_->Command3, form_->Command2,
                                   form_->Command4};
    QList<QWidget*> order{form_->Text1};
    // The focus chain is a ring, so walking it from the result box ends on reaching that box
    // again. Inner widgets such as a viewport or scroll bars are in the ring too, and the filter
    // drops them; what remains must match the list in order.
    for (QWidget* w = form_->Text1->nextInFocusChain(); w != form_->Text1.data();
         w = w->nextInFocusChain()) {
        if (controls.contains(w))
            order << w;
    }
    QCOMPARE(order, controls);

    // Read-only but enabled, so a long result can be scrolled and selected.
    QVERIFY(form_->Text1->isEnabled());
    QVERIFY(form_->Text1->isReadOnly());
    for (QAction* item : form_->mnuEdit->actions())
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
}

void TestForm5::menuKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");  // the letter typed; Cyrillic, so given as text
    QTest::addColumn<QString>("opens"); // the menu, or the command run
    // F10 types no letter, hence the null text. For the two Alt rows the key is the code point of
    // the Cyrillic capital, U+0410 for А and U+0412 for В, and the text is the small letter.
    QTest::newRow("F10") << int(Qt::Key_F10) << QString() << "Редактирование";
    QTest::newRow("Alt+А") << 0x410 << "а"
                           << "Абзац";
    QTest::newRow("Alt+В") << 0x412 << "в"
                           << "Выход";
}

void TestForm5::menuKeys() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, opens);
    int ends = 0;
    // Replaces the logging hook from init() with a counter, so that the Exit row can tell one run
    // of the command from two.
    form_->endProgram = [&] { ++ends; };
    showWith(QStringLiteral("итог"));
    QWidget* window = form_->window();
    window->activateWindow();
    // Menu keys act in the active window only, so the test waits for activation before sending
    // one.
    QVERIFY(QTest::qWaitForWindowActive(window));

    QMenuBar* bar = static_cast<QMainWindow*>(window)->menuBar();
    QCOMPARE(accessKeyFaults(bar->actions()), QStringList());
    // Exit is a command on the bar itself and opens no menu, so there is nothing for
    // menuOpenedBy() to find. The key goes straight to the window, and the hook must have run once
    // by the time the call returns.
    if (opens == QStringLiteral("Выход")) {
        QTest::sendKeyEvent(QTest::Press, window, Qt::Key(key), text, Qt::AltModifier);
        QCOMPARE(ends, 1);
        return;
    }
    QCOMPARE(menuOpenedBy(*window, *bar, key, text), opens);
}

void TestForm5::loadStep_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("tempaBefore");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text, count file present")
        << QStringLiteral("Вы спокойны,\r\nуравновешенны.") << true
        << QStringLiteral("Вы спокойны,\nуравновешенны.");
    // A null string, as opposed to an empty one, tells loadStep() to clear the clipboard instead
    // of putting text on it.
    QTest::newRow("no text on the clipboard") << QString() << true << QString();
    QTest::newRow("no count file") << QStringLiteral("итог") << false << QStringLiteral("итог");
}

void TestForm5::loadStep() {
    QFETCH(QString, clipboard);
    QFETCH(bool, tempaBefore);
    QFETCH(QString, expected);

    if (tempaBefore)
        QVERIFY(QuestionCountFile::write(*files_, 12) != 0);
    // Starts as the opposite of what is expected, so the comparison fails if the hook never runs.
    // With a count file present it starts false, and only the hook, finding the file still there,
    // can make it true.
    bool tempaWhenCleared = !tempaBefore;
    form_->clearMainText = [&] {
        log_ << QStringLiteral("clearMainText");
        tempaWhenCleared = QFile::exists(QuestionCountFile::fileName);
    };
    if (clipboard.isNull())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);
    form_->show();

    // Exactly one call: loading clears the main text and touches none of the other hooks.
    QCOMPARE(log_, QStringList{QStringLiteral("clearMainText")});
    QCOMPARE(tempaWhenCleared, tempaBefore); // the main text goes first
    // The count file is gone after the load, and its absence beforehand is no error.
    QVERIFY(!QFile::exists(QuestionCountFile::fileName));
    QCOMPARE(text1(), expected);
    // Loading only reads the clipboard: the text there still has its \r\n, though the box shows
    // \n.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isNull() ? QString() : clipboard);
}

void TestForm5::fontMenu() {
    const auto check = [&] {
        QStringList names;
        for (QAction* item : form_->mnuFont->actions())
            names << menuText(item);
        // The array and the menu must run in step: entry i of mnuFontName is the action at place i
        // of the menu. The loops below rely on this when they trigger by index and compare by
        // name.
        QCOMPARE(int(form_->mnuFontName.size()), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(form_->mnuFontName[i].data(), form_->mnuFont->actions().at(i));

        // Each family once, by the name the user knows it by, and only those that can
        // write the result: a family from two foundries is one item, a symbol font none.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (const QString& family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
            // Qt adds the foundry in brackets when two of them supply a family of the same name,
            // so "Name [Foundry]" is cut to "Name" before it is looked up among the items.
            const QString plain = family.section(QStringLiteral(" ["), 0, 0);
            QVERIFY2(names.contains(plain), qPrintable(family));
        }
        for (const QString& name : names) {
            QVERIFY2(!name.contains(QLatin1Char('[')), qPrintable(name));
            QVERIFY2(QFontDatabase::writingSystems(name).contains(QFontDatabase::Cyrillic),
                     qPrintable(name));
        }

        // Choosing an item shows the result in that very family.
        for (int i = 0; i < names.size(); ++i) {
            form_->mnuFontName[i]->trigger();
            const QFont font = form_->Text1->font();
            QCOMPARE(font.family(), names.at(i));
            // The family drawn with, whichever foundry's files it comes from.
            QCOMPARE(QFontInfo(font).family().section(QStringLiteral(" ["), 0, 0), names.at(i));
            QVERIFY2(QFontMetrics(font).inFont(QChar(0x0416)), qPrintable(names.at(i))); // Ж
            // The font items carry no tick, unlike Bold and Italic, whose checked state follows
            // the font.
            QVERIFY(!form_->mnuFontName[i]->isChecked());
        }
    };
    showWith(QStringLiteral("итог"));
    check();
    // A failed QCOMPARE inside the lambda returns from the lambda alone, so the test has to ask
    // here whether to go on.
    if (QTest::currentTestFailed())
        return;
    // A second load starts from the one layout item again instead of adding to the last.
    form_->Command4_Click();
    // Objects handed to deleteLater() are destroyed only when their event is delivered. Sending
    // those events now finishes off the first window before the second load, without running the
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    showWith(QStringLiteral("итог"));
    check();
}

void TestForm5::fontCommands_data() {
    // Commands: B bold, I italic, a number a size, F the last font of the menu, R the
    // window unloaded by Next test and loaded again.
    QTest::addColumn<QString>("commands");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("pointSize"); // 0: as the layout has it
    QTest::addColumn<bool>("lastFont");

    QTest::newRow("bold once") << "B" << true << false << 0 << false;
    QTest::newRow("bold twice") << "B B" << false << false << 0 << false;
    QTest::newRow("bold three times") << "B B B" << true << false << 0 << false;
    QTest::newRow("italic three times") << "I I I" << false << true << 0 << false;
    // The two styles are independent switches: turning one on must leave the other as it was.
    QTest::newRow("italic and bold together") << "I B" << true << true << 0 << false;
    QTest::newRow("italic off, bold stays") << "B I I" << true << false << 0 << false;
    QTest::newRow("size while bold") << "B 20" << true << false << 20 << false;
    QTest::newRow("font while italic") << "I F" << false << true << 0 << true;
    // The last size wins and the font chosen in between stays: 25, then the last font, then 8
    // leaves that font at 8 points.
    QTest::newRow("sizes and font keep each other") << "25 F 8" << false << false << 8 << true;
    // Tells a fresh window from one that kept its style. After the reload the text is plain, so
    // the second B turns bold on; had bold survived, the same B would have turned it off.
    QTest::newRow("bold, reload, bold") << "B R B" << true << false << 0 << false;
    QTest::newRow("size 10") << "10" << false << false << 10 << false;
}

void TestForm5::fontCommands() {
    QFETCH(QString, commands);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, pointSize);
    QFETCH(bool, lastFont);

    showWith(QStringLiteral("итог"));
    // Taken after loading and before any command, as the reference for rows that leave the size at
    // 0 or the family alone.
    const QFont layoutFont = form_->Text1->font();
    for (const QString& command : commands.split(QLatin1Char(' '))) {
        if (command == QLatin1String("B")) {
            form_->mnuBold->trigger();
        } else if (command == QLatin1String("I")) {
            form_->mnuItalic->trigger();
        } else if (command == QLatin1String("F")) {
            form_->mnuFontName.back()->trigger();
        } else if (command == QLatin1String("R")) {
            form_->Command4_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            showWith(QStringLiteral("итог"));
            // Both the tick and the font must be back at their start. If only one were reset, the
            // next Bold would leave them telling different things.
            QVERIFY(!form_->mnuBold->isChecked());
            QVERIFY(!form_->Text1->font().bold());
        } else {
            // A size is found by the text of its menu item. The pointer stays null if the menu has
            // no such item, and the check below then fails with the size in its message instead of
            // crashing on trigger().
            QAction* item = nullptr;
            for (QAction* size : form_->Size->actions())
                if (size->text() == command)
                    item = size;
            QVERIFY2(item, qPrintable(command));
            item->trigger();
        }
    }

    // Font and ticks are read only after the last command, so each row checks the sum of its
    // commands. The ticks must agree with the font in every row.
    const QFont font = form_->Text1->font();
    QCOMPARE(font.bold(), bold);
    QCOMPARE(form_->mnuBold->isChecked(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(form_->mnuItalic->isChecked(), italic);
    QCOMPARE(font.pointSize(), pointSize ? pointSize : layoutFont.pointSize());
    QCOMPARE(font.family(), lastFont ? menuText(form_->mnuFontName.back()) : layoutFont.family());
}

void TestForm5::editCommands_data() {
    QTest::addColumn<QString>("commands"); // run in turn, separated by blanks
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("focusOnText");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedClipboard");

    // What editCommands() puts on the clipboard before the first command. Rows that expect it back
    // show that their command leaves the clipboard alone.
    const QString was = QStringLiteral("прежнее");
    QTest::newRow("delete the character after the caret") << "delete"
                                                          << "абв" << 1 << 0 << true << "ав" << was;
    // Positions count in the loaded text, where \r\n has become one \n. Position 2 of "аб\nвг" is
    // just before that break, and one Delete joins the lines into "абвг".
    QTest::newRow("delete before a line break takes it whole")
        << "delete"
        << "аб\r\nвг" << 2 << 0 << true << "абвг" << was;
    QTest::newRow("delete at the very end") << "delete"
                                            << "абв" << 3 << 0 << true << "абв" << was;
    QTest::newRow("delete a selection") << "delete"
                                        << "абвгде" << 1 << 3 << true << "аде" << was;
    // The break counts as one character of the selection: from 1, three characters are б, the
    // break and в, which leaves "аг".
    QTest::newRow("delete a selection across a line break")
        << "delete"
        << "аб\nвг" << 1 << 3 << true << "аг" << was;
    // The caret stands before б as in the first row, but the focus is on a button, so Delete must
    // change nothing.
    QTest::newRow("delete with the focus on a button") << "delete"
                                                       << "абв" << 1 << 0 << false << "абв" << was;
    // Cut and Copy with nothing selected still write to the clipboard: the earlier text is
    // replaced by an empty one.
    QTest::newRow("cut with nothing selected") << "cut"
                                               << "абв" << 1 << 0 << true << "абв"
                                               << "";
    QTest::newRow("cut a selection") << "cut"
                                     << "абв" << 0 << 2 << true << "в"
                                     << "аб";
    QTest::newRow("cut across a line break") << "cut"
                                             << "аб\nвг" << 1 << 3 << true << "аг"
                                             << "б\nв";
    QTest::newRow("copy with nothing selected") << "copy"
                                                << "абв" << 1 << 0 << true << "абв"
                                                << "";
    QTest::newRow("copy a selection") << "copy"
                                      << "абв" << 1 << 2 << true << "абв"
                                      << "бв";
    // Replaces the selected б, so "абв" becomes а, the clipboard's text, then в. The clipboard
    // keeps its text and can be pasted again.
    QTest::newRow("paste over a selection") << "paste"
                                            << "абв" << 1 << 1 << true << "апрежнеев" << was;
    QTest::newRow("paste at the caret") << "paste"
                                        << "аб" << 2 << 0 << true << "абпрежнее" << was;
    QTest::newRow("select all, copy") << "selectAll copy"
                                      << "аб\nв" << 1 << 0 << true << "аб\nв"
                                      << "аб\nв";
    QTest::newRow("select all, delete") << "selectAll delete"
                                        << "аб\nв" << 0 << 0 << true << "" << was;
}

void TestForm5::editCommands() {
    QFETCH(QString, commands);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, focusOnText);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedClipboard);

    showWith(text);
    // Set only after loading, since the window would otherwise take this text as its result.
    QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
    QTextCursor cursor = form_->Text1->textCursor();
    // The first call puts anchor and caret at the start, and the second moves the caret alone,
    // which selects what lies between. A length of 0 leaves a bare caret.
    cursor.setPosition(selStart);
    cursor.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
    form_->Text1->setTextCursor(cursor);
    if (focusOnText)
        form_->Text1->setFocus();
    else
        form_->Command1->setFocus();

    // The handlers are called directly, because windowFrame() finds every item of the Edit menu
    // disabled.
    for (const QString& command : commands.split(QLatin1Char(' '))) {
        if (command == QLatin1String("delete"))
            form_->mnuEditDelete_Click();
        else if (command == QLatin1String("cut"))
            form_->mnuEditCut_Click();
        else if (command == QLatin1String("copy"))
            form_->mnuEditCopy_Click();
        else if (command == QLatin1String("paste"))
            form_->mnuEditPaste_Click();
        else if (command == QLatin1String("selectAll"))
            form_->mnuEditSelectAll_Click();
    }

    QCOMPARE(text1(), expectedText);
    QCOMPARE(QGuiApplication::clipboard()->text(), expectedClipboard);
}

void TestForm5::save_data() {
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Null and empty differ in both file columns: QByteArray() means no file at all, while an
    // empty result is still a file holding \r\n.
    QTest::addColumn<QByteArray>("before"); // the file of that name beforehand; null: none
    QTest::addColumn<QByteArray>("after");  // null: no file of that name
    QTest::addColumn<bool>("asked");        // whether to replace it, answered Да
    QTest::addColumn<bool>("warned");

    const QString text = QStringLiteral("Итог: вы спокойны,\nуравновешенны.");
    // The expected bytes differ from the text in three ways: ANSI encoding, \r\n for each \n, and
    // one more \r\n at the end.
    const QByteArray saved = ansi(QStringLiteral("Итог: вы спокойны,\r\nуравновешенны.\r\n"));
    QTest::newRow("plain name") << ModalBoxes::type("Иванов") << "Иванов" << text << QByteArray()
                                << saved << false << false;
    QTest::newRow("same name again replaces the file, once asked")
        << ModalBoxes::type("Иванов") << "Иванов" << text << QByteArray("old\r\nresult\r\n")
        << saved << true << false;
    // Accepting without typing saves under the wording the box proposes, so the proposal itself
    // becomes the file name.
    QTest::newRow("the entry as it comes up") << ModalBoxes::accept() << "Как назовем файл ответа ?"
                                              << text << QByteArray() << saved << false << false;
    // 500 numbered lines and a last one without a line end. The whole text must reach the file,
    // not just the part in view, and the last line gains its \r\n on the way.
    QString longText;
    for (int i = 0; i < 500; ++i)
        longText += QStringLiteral("строка %1 длинного результата\n").arg(i);
    longText += QStringLiteral("конец");
    QTest::newRow("a text longer than the box shows")
        << ModalBoxes::type("Петров") << "Петров" << longText << QByteArray()
        << ansi(QString(longText).replace(QLatin1String("\n"), QLatin1String("\r\n")) +
                QStringLiteral("\r\n"))
        << false << false;
    // One character outside the code page switches the entire file to UTF-8, including the
    // Cyrillic letters that ANSI could have held, so no character is lost or replaced.
    QTest::newRow("text the code page lacks is kept whole as UTF-8")
        << ModalBoxes::type("Сидоров") << "Сидоров" << QStringLiteral("Ответ ✓ 日本")
        << QByteArray() << QStringLiteral("Ответ ✓ 日本\r\n").toUtf8() << false << false;
    QTest::newRow("an empty result still ends in a line end")
        << ModalBoxes::type("пусто") << "пусто" << QString() << QByteArray() << QByteArray("\r\n")
        << false << false;
    QTest::newRow("cancel writes nothing")
        << ModalBoxes::cancel() << "Как назовем файл ответа ?" << text << QByteArray()
        << QByteArray() << false << false;
    // The earlier file bears the proposed name, the one a save would have hit had the cancel been
    // taken for an acceptance.
    QTest::newRow("cancel leaves an earlier file")
        << ModalBoxes::cancel() << "Как назовем файл ответа ?" << text << QByteArray("old")
        << QByteArray("old") << false << false;
    QTest::newRow("empty name writes nothing")
        << ModalBoxes::type("") << "" << text << QByteArray() << QByteArray() << false << false;
    // The folder нет does not exist, so the save fails and the user is warned; the folder is not
    // created either, as the listing in save() shows.
    QTest::newRow("missing folder") << ModalBoxes::type("нет/Иванов") << "нет/Иванов" << text
                                    << QByteArray() << QByteArray() << false << true;
    // save() makes this folder before the window loads. The name is taken by something that can't
    // be replaced by a file, so a warning comes at once, without the question whether to replace
    // it.
    QTest::newRow("a folder's name") << ModalBoxes::type("папка") << "папка" << text << QByteArray()
                                     << QByteArray() << false << true;
}

void TestForm5::save() {
    QFETCH(BoxAnswer, answer);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, asked);
    QFETCH(bool, warned);

    QVERIFY(QDir().mkdir(QStringLiteral("папка")));
    if (!before.isNull())
        QVERIFY(writeFile(name, before));
    showWith(text);

    QList<BoxAnswer> answers{answer};
    if (asked)
        answers << ModalBoxes::press(QDialogButtonBox::Yes);
    // Answers are used in the order the boxes come up: the name, then Да if a file is to be
    // replaced, then this one for a warning. Rows without a warning leave it unused.
    answers << ModalBoxes::accept();
    ModalBoxes boxes(answers);
    // The checks below read what was seen without waiting, so the whole exchange of boxes has to
    // be over when the click returns.
    QTest::mouseClick(form_->Command3, Qt::LeftButton);

    QVERIFY(!boxes.seen().isEmpty());
    const SeenBox input = boxes.seen().first();
    QCOMPARE(input.kind, SeenBox::Kind::Input);
    QCOMPARE(input.title, QStringLiteral("4"));
    QCOMPARE(input.text, QStringLiteral("Введите имя файла"));
    QCOMPARE(input.entry, QStringLiteral("Как назовем файл ответа ?"));

    // One box for the name, plus one for each thing the row expects: replacing a file without
    // trouble gives 1 + 1 + 0 = 2.
    QCOMPARE(boxes.seen().size(), 1 + int(asked) + int(warned));
    if (asked)
        QCOMPARE(boxes.seen().at(1).text,
                 QStringLiteral("Файл «%1» уже есть. Заменить?").arg(name));
    if (warned) {
        const SeenBox warning = boxes.seen().last();
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.title, QStringLiteral("Orvista"));
        QVERIFY2(warning.text.contains(QStringLiteral("не сохранён")), qPrintable(warning.text));
    }
    // A row with an empty name has no file to look for; the folder listing below covers it.
    if (!name.isEmpty())
        QCOMPARE(readFile(name), after.isNull() ? std::nullopt : std::optional(after));
    QVERIFY(QFileInfo(QStringLiteral("папка")).isDir());
    // Nothing else is left behind in the folder: no stray copies, no half-written files;
    // a result saved has its row in the journal.
    QStringList expected{QStringLiteral("папка")};
    if (!after.isNull())
        expected << name;
    // The journal is expected only where the save changed something. A cancel over an earlier file
    // has "old" before and after, so the name is listed but no journal.
    if (after != before)
        expected << QStringLiteral("journal.csv");
    expected.sort();
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             expected);
    // File number 8 must be closed again whichever way Save ended: written, cancelled or failed.
    QVERIFY(!files_->isOpen(8));
    QCOMPARE(text1(), QString(text)); // Save does not touch the text
}

void TestForm5::failedSaveKeepsEarlierResult() {
    const QByteArray earlier = ansi(QStringLiteral("прежний результат\r\n"));
    QVERIFY(writeFile(QStringLiteral("Иванов"), earlier));
    showWith(QString(4096, QChar(u'ж')));

    ModalBoxes boxes({ModalBoxes::type("Иванов"), ModalBoxes::accept()});
    {
        // Room for a quarter of the text: the write comes back short.
        FullDisk full(1024);
        QVERIFY(full.isActive());
        QTest::mouseClick(form_->Command3, Qt::LeftButton);
    }

    // Qt 6.4's QSaveFile::commit() does not notice that flushing its buffer failed; the
    // earlier result must survive all the same.
    QCOMPARE(readFile(QStringLiteral("Иванов")), std::optional(earlier));
    QCOMPARE(boxes.seen().size(), 2);
    QVERIFY(boxes.seen().at(1).text.contains(QStringLiteral("Иванов")));
    // Only the earlier file may be in the folder: no temporary copy, hidden or not, and no
    // journal, since nothing was saved.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Иванов")});
}

// On Linux /dev/full opens like any file but fails every write for lack of space, so the error
// shows up only after the opening has succeeded.
void TestForm5::saveToFullDevice() {
    if (!isCharacterDevice("/dev/full"))
        QSKIP("no /dev/full here");
    showWith(QStringLiteral("итог"));
    ModalBoxes boxes({ModalBoxes::type("/dev/full"), ModalBoxes::accept()});
    QTest::mouseClick(form_->Command3, Qt::LeftButton);
    // The name and the warning, with no question about replacing in between, though the path
    // exists.
    QCOMPARE(boxes.seen().size(), 2);
    QVERIFY2(boxes.seen().at(1).text.contains(QStringLiteral("не сохранён")),
             qPrintable(boxes.seen().at(1).text));
    // Saving through a temporary file renamed over the target would put a plain file where the
    // device was. The device must still be there afterwards.
    QVERIFY(isCharacterDevice("/dev/full"));
}

void TestForm5::nextTest_data() {
    QTest::addColumn<bool>("testFileOpen");
    QTest::newRow("test file open") << true;
    QTest::newRow("test file already closed") << false;
}

void TestForm5::nextTest() {
    QFETCH(bool, testFileOpen);

    QVERIFY(writeFile(QStringLiteral("a.tst"), "1,2,3,4,5,6,7\r\n"));
    if (testFileOpen)
        QCOMPARE(files_->openInput(1, QStringLiteral("a.tst")), OpenStatus::Ok);
    showWith(QStringLiteral("итог"));
    // Drops the clearMainText entry that loading has logged, so the list holds only what Next test
    // causes.
    log_.clear();
    // What each hook finds when it runs: the window still loaded, the test file still open.
    const auto note = [this](const char* hook) {
        return [this, hook] {
            log_ << QStringLiteral("%1 loaded=%2 open=%3")
                        .arg(QLatin1String(hook))
                        .arg(flag(form_->isLoaded()), flag(files_->isOpen(1)));
        };
    };
    form_->reloadMain = note("reloadMain");
    form_->showChooser = note("showChooser");

    QTest::mouseClick(form_->Command4, Qt::LeftButton);

    // In both rows the hooks must find the test file as the row left it: Next test closes it only
    // after both have run.
    const QString open = testFileOpen ? QStringLiteral("true") : QStringLiteral("false");
    // The order matters as much as the state: the main window is reloaded first, the chooser shown
    // second, and the results window is still loaded during both.
    QCOMPARE(log_, (QStringList{QStringLiteral("reloadMain loaded=true open=") + open,
                                QStringLiteral("showChooser loaded=true open=") + open}));
    QVERIFY(!files_->isOpen(1));
    QVERIFY(!form_->isLoaded());
    // The chooser can open the next test under the same number at the first attempt.
    QCOMPARE(files_->openInput(1, QStringLiteral("a.tst")), OpenStatus::Ok);
}

void TestForm5::exitCommands_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QStringList>("expected");
    // The button ends the program with the window still loaded. The menu command takes the longer
    // way: this window unloads first, then the main one, and the program ends last.
    QTest::newRow("Exit button") << false << QStringList{QStringLiteral("endProgram loaded=true")};
    QTest::newRow("Exit menu") << true
                               << QStringList{QStringLiteral("unloadMain loaded=false"),
                                              QStringLiteral("endProgram loaded=false")};
}

void TestForm5::exitCommands() {
    QFETCH(bool, fromMenu);
    QFETCH(QStringList, expected);

    showWith(QStringLiteral("итог"));
    log_.clear();
    const auto note = [this](const char* hook) {
        return [this, hook] {
            log_
                << QStringLiteral("%1 loaded=%2").arg(QLatin1String(hook), flag(form_->isLoaded()));
        };
    };
    // All four hooks write to the log, including the two that no exit should call, so a stray
    // reload or chooser would show up as an extra entry.
    form_->unloadMain = note("unloadMain");
    form_->endProgram = note("endProgram");
    form_->reloadMain = note("reloadMain");
    form_->showChooser = note("showChooser");

    if (fromMenu)
        form_->end1->trigger();
    else
        QTest::mouseClick(form_->Command2, Qt::LeftButton);
    QCOMPARE(log_, expected);
}

void TestForm5::printShowsOnlyNextTest() {
    ORVISTA_REQUIRE_PRINT_QUEUE();
    const QString result = QStringLiteral("Итог теста, напечатанный целиком.");
    showWith(result);
    // Colours of our own on the buttons, so the page shows which of them were printed.
    const QList<std::pair<QPushButton*, QColor>> buttons{{form_->Command3, QColor(255, 0, 0)},
                                                         {form_->Command1, QColor(0, 200, 0)},
                                                         {form_->Command2, QColor(0, 0, 255)},
                                                         {form_->Command4, QColor(255, 0, 255)}};
    for (const auto& [button, colour] : buttons)
        button->setStyleSheet(QStringLiteral("background: %1; border: none").arg(colour.name()));
    // A selection the user made, in a colour of its own: the result prints without it.
    const QColor selection(255, 170, 0);
    QPalette palette = form_->Text1->palette();
    // A text box takes its selection colour from the palette group matching its state, so all
    // three are set and the colour is the same with or without focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, selection);
    form_->Text1->setPalette(palette);
    QTextCursor selected = form_->Text1->textCursor();
    // Positions 5 to 12 select the seven characters "теста, ", the same stretch that mid(5, 7)
    // gives further down.
    selected.setPosition(5);
    selected.setPosition(12, QTextCursor::KeepAnchor);
    form_->Text1->setTextCursor(selected);

    PrintCapture capture;
    QVERIFY2(capture.error().isEmpty(), qPrintable(capture.error()));
    {
        // No answers are prepared, because a print that goes well shows no box, and none may have
        // come up by the time the click returns.
        ModalBoxes boxes;
        QTest::mouseClick(form_->Command1, Qt::LeftButton);
        QCOMPARE(boxes.seen().size(), 0);
    }
    // The buttons kept off the page must be back on screen when the click returns, and the user's
    // selection must be in place again too.
    for (const auto& [button, colour] : buttons)
        QVERIFY2(button->isVisible(), qPrintable(button->text()));
    QCOMPARE(form_->Text1->textCursor().selectedText(), result.mid(5, 7));

    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
    QCOMPARE(testsupport::pdfPageCount(pdf), 1);
    // The result is on paper as text, sharp at any size.
    const QString printed = testsupport::pdfText(pdf).simplified();
    QVERIFY2(printed.contains(result), qPrintable(printed));
    const QImage page = testsupport::renderPdfPage(pdf);
    QVERIFY(!page.isNull());
    // The button is looked for by area, which its caption and the scale of the page may change;
    // hence a floor of 500 pixels and not an exact count. The other colours must be missing
    // altogether.
    QVERIFY2(pixelsNear(page, QColor(255, 0, 255)) > 500, "the Next test button is missing");
    for (const QColor& hidden :
         {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255), selection})
        QCOMPARE(pixelsNear(page, hidden), 0);
}

void TestForm5::printFailureIsReported() {
    // Naming a queue that does not exist makes the job fail without touching a real printer.
    printer_->testSeam().setPrinterName(QStringLiteral("orvista-no-such-queue"));
    showWith(QStringLiteral("итог"));
    ModalBoxes boxes({ModalBoxes::accept()});
    QTest::mouseClick(form_->Command1, Qt::LeftButton);

    // Told when the print service has answered.
    QTRY_COMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
    QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("не напечатан")),
             qPrintable(boxes.seen().first().text));
    // A failed print must leave the window as usable as a good one: all four buttons on screen,
    // and Print ready for another try.
    for (QPushButton* button : {form_->Command3.data(), form_->Command1.data(),
                                form_->Command2.data(), form_->Command4.data()})
        QVERIFY2(button->isVisible(), qPrintable(button->text()));
    QVERIFY(form_->Command1->isEnabled());
}

// A print server that never answers: the window goes on, one job at a time, and the user is
// told when the time is up.
void TestForm5::printWaitsWithoutFreezing() {
    testsupport::SilentPrintServer server;
    QVERIFY2(server.isListening(), qPrintable(server.error()));
    // Short enough to keep the test quick, long enough for the checks made while the job is still
    // waiting.
    printer_->testSeam().setAnswerLimit(1500ms);
    showWith(QStringLiteral("итог"));
    ModalBoxes script({ModalBoxes::accept()});
    QTest::mouseClick(form_->Command1, Qt::LeftButton);

    // The buttons are back before any answer has come: they are hidden just while the page is
    // made, not for as long as the job takes.
    for (QPushButton* button : {form_->Command3.data(), form_->Command1.data(),
                                form_->Command2.data(), form_->Command4.data()})
        QVERIFY2(button->isVisible(), qPrintable(button->text()));
    // The window's commands work while the job waits; Print waits for the answer first.
    QVERIFY(!form_->Command1->isEnabled());
    form_->mnuBold->trigger();
    QVERIFY(form_->Text1->font().bold());
    // Calls the handler itself, since a click on a disabled button would not reach it. The handler
    // has to turn down a second job on its own.
    form_->Command1_Click();
    QTRY_COMPARE(server.connectionsMade(), 1);
    QCOMPARE(script.seen().size(), 0);

    // The macro's usual five seconds are raised to 30, so a slow machine does not fail the test;
    // it goes on as soon as the box appears.
    QTRY_COMPARE_WITH_TIMEOUT(script.seen().size(), 1, 30000);
    QVERIFY2(script.seen().first().text.contains(QStringLiteral("служба печати не ответила")),
             qPrintable(script.seen().first().text));
    QVERIFY(form_->Command1->isEnabled());
    // The press made while waiting started nothing.
    QCOMPARE(server.connectionsMade(), 1);
}

// The answer to a print of a window unloaded by Next test comes all the same, and leaves
// the window loaded since, with a print of its own on the way, alone.
void TestForm5::printAnswerAfterNextTest() {
    testsupport::SilentPrintServer server;
    QVERIFY2(server.isListening(), qPrintable(server.error()));
    // The first job gives up after one second and the second is allowed four. The first answer
    // therefore arrives while the second job is still waiting, which is the case under test.
    printer_->testSeam().setAnswerLimit(1000ms);
    showWith(QStringLiteral("итог"));
    ModalBoxes script({ModalBoxes::accept(), ModalBoxes::accept()});
    QTest::mouseClick(form_->Command1, Qt::LeftButton);
    // Unloads the window while its job is unanswered, and the line below delivers the pending
    // deletions, so the late answer finds the old window's widgets gone.
    form_->Command4_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form_->isLoaded());

    showWith(QStringLiteral("следующий итог"));
    // The fresh window starts with Print enabled, though the earlier job is still out.
    QVERIFY(form_->Command1->isEnabled());
    printer_->testSeam().setAnswerLimit(4000ms);
    QTest::mouseClick(form_->Command1, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(script.seen().size(), 1, 30000);
    QVERIFY2(script.seen().at(0).text.contains(QStringLiteral("не напечатан")),
             qPrintable(script.seen().at(0).text));
    // The first job's answer was reported, but it must not enable Print in the new window, whose
    // own job is still waiting. Only the second answer does that, as the last check shows.
    QVERIFY(!form_->Command1->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(script.seen().size(), 2, 30000);
    QVERIFY(form_->Command1->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots of the class.
QTEST_MAIN(TestForm5)
#include "tst_form5.moc"
