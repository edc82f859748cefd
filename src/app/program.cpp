#include "app/program.h"

#include <QCoreApplication>

namespace orvista {

Program::Program() : form1_(files_, media_, guard_) {
    exitStep_ = [](int status) { QCoreApplication::exit(status); };
    windows_.push_back(&form1_);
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
    // Chooser not built yet: Form1's folder button and "Открыть файл теста" do nothing.
    // Its confirmation is to call form1_.testOpened().
    form1_.showChooser = unlessEnded([] {});
}

void Program::wireResults() {
    // Results window not built yet: the result stays on the clipboard only. Its load step
    // is to call form1_.clearQuestionText().
    form1_.showResults = unlessEnded([] {});
}

void Program::wireLookup() {
    // Lookup window not built yet: the printer button does nothing.
    form1_.showLookup = unlessEnded([] {});
}

void Program::wireAbout() {
    // About box not built yet: the info button and "О программе..." do nothing.
    form1_.showAbout = unlessEnded([] {});
}

} // namespace orvista
