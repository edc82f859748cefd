#include "app/program.h"

#include "app/giventest.h"
#include "platform/desktop/userfolder.h"
#include "platform/widgets/accesskeycues.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QWidget>

namespace orvista {

namespace {

QString programFolderOf(const ProgramSetup& setup) {
    return setup.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                         : setup.programFolder;
}

} // namespace

ProgramSetup setupFrom(const CommandLine& line) {
    ProgramSetup setup;
    setup.userFolder = line.userFolder;
    setup.testFile = line.testFile;
    return setup;
}

ProgramSetup setupFromArguments(const QStringList& arguments) {
    return setupFrom(parseCommandLine(arguments));
}

Program::Program(ProgramSetup setup)
    : media_(std::move(setup.media)), form1_(files_, media_, guard_, programFolderOf(setup)),
      chooser_(files_), results_(files_, printer_), lookup_(files_, printer_),
      programFolder_(programFolderOf(setup)), userFolder_(setup.userFolder),
      givenTest_(std::move(setup.testFile)) {
    exitStep_ = std::move(setup.exitStep);
    if (!exitStep_)
        exitStep_ = [](int status) { QCoreApplication::exit(status); };
    // The program ends only through end(). The main window is a tool window, which Qt does
    // not count, so closing the about box or the lookup window would otherwise quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    underlineAccessKeysWhileAltHeld();
    // The windows that show on top of the main window come last, so they go first at the end.
    windows_ = {&about_, &lookup_, &results_, &chooser_, &form1_};
    // Every other window is opened from the main window: the chooser and the about box stand
    // over it, and a box of a window not on screen comes up over it.
    for (Form* window : windows_) {
        if (window != &form1_)
            window->setOwner(&form1_);
    }
    wireMain();
    wireChooser();
    wireResults();
    wireLookup();
    wireAbout();
}

Program::~Program() = default;

void Program::start() {
    // A second copy is refused by the main window's load step and needs no folder.
    if (userFolder_ && !guard_.anotherCopyRunning())
        enterUserFolder();
    form1_.show();
    if (!ended_ && !givenTest_.isEmpty())
        pickGivenTest();
}

void Program::pickGivenTest() {
    // Picked as a click in the chooser picks it, so that "tempa" and the question count are
    // those of a pick; the user confirms with «Конечно !».
    QString why = givenTestProblem(givenTest_);
    if (why.isEmpty() && !chooser_.pickFile(givenTest_))
        why = QStringLiteral("Окно выбора тестов не нашло его в его папке.");
    if (why.isEmpty()) {
        chooser_.show();
        return;
    }
    QMessageBox::warning(form1_.window(), QApplication::applicationDisplayName(),
                         QStringLiteral("Тест не удаётся открыть:\n%1\n%2")
                             .arg(QDir::toNativeSeparators(givenTest_), why));
}

void Program::enterUserFolder() {
    const QString folder = userFolderPath();
    // The sample tests are "samples" in the program's folder: a link to them after
    // install, a copy in the build tree.
    QString why =
        prepareUserFolder(folder, QDir(programFolder_).filePath(QStringLiteral("samples")));
    if (why.isEmpty() && !QDir::setCurrent(folder))
        why = QStringLiteral("В папку не удаётся перейти.");
    if (why.isEmpty())
        return;
    QMessageBox::warning(nullptr, QApplication::applicationDisplayName(),
                         QStringLiteral("Папка для тестов и результатов недоступна:\n%1\n%2\n\n"
                                        "Программа работает в папке %3.")
                             .arg(QDir::toNativeSeparators(folder), why,
                                  QDir::toNativeSeparators(QDir::currentPath())));
}

void Program::end() {
    if (ended_)
        return;
    ended_ = true;
    // A job still out goes on by itself; no message of it may come after the end.
    printer_.releaseJobs();
    files_.closeAll();
    for (Form* window : windows_)
        window->unload();
    if (exitStep_)
        exitStep_(0);
}

std::function<void()> Program::unlessEnded(std::function<void()> action) {
    return [this, action = std::move(action)] {
        if (!ended_)
            action();
    };
}

void Program::wireMain() {
    form1_.endProgram = unlessEnded([this] { end(); });
    // The tune menu's commands are the main window's: so is the box of one that failed.
    media_.reportError = [this](const QString& reason) { form1_.showPlayerError(reason); };
}

void Program::wireChooser() {
    form1_.showChooser = unlessEnded([this] { chooser_.show(); });
    QObject::connect(&chooser_, &Form2::testOpened, &chooser_, [this] {
        if (ended_)
            return;
        openedTestName_ = chooser_.openedTestName();
        openedQuestionCount_ = chooser_.questionCount();
        form1_.testOpened();
        // The test is taken in the main window, by keys too: it comes to the front with the
        // keyboard, where a window manager would hand the focus on to whichever window had it
        // before the chooser (a results window from an earlier test).
        if (form1_.isLoaded())
            form1_.show();
    });
}

void Program::wireResults() {
    // A results window from an earlier test may still be open: it is loaded afresh, so that
    // it shows, and saves, the result just handed on rather than the one it was loaded with.
    // What the runner came to reaches it beside the text on the clipboard.
    form1_.showResults = unlessEnded([this] {
        results_.unload();
        const TestState& state = form1_.testState();
        results_.handOver(
            {openedTestName_, openedQuestionCount_, state.score, state.resultNumber()});
        results_.show();
    });
    results_.clearMainText = unlessEnded([this] { form1_.clearQuestionText(); });
    // Next test: the main window is loaded afresh, which starts a new test.
    results_.reloadMain = unlessEnded([this] {
        form1_.unload();
        form1_.show();
    });
    // The main window has just been mapped anew. A window manager keeps a window that only
    // asks to be raised below it, so a chooser still on screen is mapped anew as well, after
    // it, and comes up above it with the keyboard.
    results_.showChooser = unlessEnded([this] {
        if (chooser_.isLoaded() && chooser_.window()->isVisible())
            chooser_.hide();
        chooser_.show();
    });
    results_.unloadMain = unlessEnded([this] { form1_.unload(); });
    results_.endProgram = unlessEnded([this] { end(); });
}

void Program::wireLookup() {
    form1_.showLookup = unlessEnded([this] { lookup_.show(); });
}

void Program::wireAbout() {
    form1_.showAbout = unlessEnded([this] { about_.show(); });
}

} // namespace orvista
