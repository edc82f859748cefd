#include "app/program.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace orvista {

Program::Program(ProgramSetup setup)
    : media_(std::move(setup.media)),
      form1_(files_, media_, guard_,
             setup.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                           : setup.programFolder),
      chooser_(files_), results_(files_, printer_), lookup_(files_, printer_) {
    exitStep_ = [](int status) { QCoreApplication::exit(status); };
    // The program ends only through end(). The main window is a tool window, which Qt does
    // not count, so closing the about box or the lookup window would otherwise quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The windows that show on top of the main window come last, so they go first at the end.
    windows_ = {&about_, &lookup_, &results_, &chooser_, &form1_};
    wireMain();
    wireChooser();
    wireResults();
    wireLookup();
    wireAbout();
}

Program::~Program() = default;

void Program::start() {
    form1_.show();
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
}

void Program::wireChooser() {
    form1_.showChooser = unlessEnded([this] { chooser_.show(); });
    QObject::connect(&chooser_, &Form2::testOpened, &chooser_, [this] {
        if (!ended_)
            form1_.testOpened();
    });
}

void Program::wireResults() {
    form1_.showResults = unlessEnded([this] { results_.show(); });
    results_.clearMainText = unlessEnded([this] { form1_.clearQuestionText(); });
    // Next test: the main window is loaded afresh, which starts a new test.
    results_.reloadMain = unlessEnded([this] {
        form1_.unload();
        form1_.show();
    });
    results_.showChooser = unlessEnded([this] { chooser_.show(); });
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
