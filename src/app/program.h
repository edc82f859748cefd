#pragma once
// The one object of the program: it owns the platform services and every window, wires
// the windows to one another, and ends the program.

#include "app/commandline.h"
#include "app/form1.h"
#include "platform/files/sequentialfiles.h"
#include "platform/instance/instanceguard.h"
#include "platform/media/mediacommands.h"
#include "platform/media/mediaoptions.h"
#include "platform/print/windowprinter.h"
#include "platform/widgets/pasteguard.h"
#include "results/form5.h"
#include "results/form7.h"
#include "runner/form2.h"
#include "shell/frmabout.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orvista {

// What a run is built with. The defaults are those of a start from a terminal; tests name
// their own player options, program folder and exit step.
struct ProgramSetup {
    MediaOptions media;
    // The folder the tunes and the sample tests are looked up in; empty means the program's
    // own folder.
    QString programFolder;
    // Work in the user's own folder (see platform/desktop/userfolder.h) instead of the folder the
    // program was started in: what a start from the desktop menu asks for.
    bool userFolder = false;
    // A test to start with: the chooser comes up with it picked. Absolute; empty for none.
    QString testFile;
    // The last step of end(), given the exit status. The program leaves it empty: the event
    // loop is left with the status. A test gives its own, to count the ends or to go on.
    std::function<void(int)> exitStep;
};

// What a run is built with, from its command line (app/commandline.h).
ProgramSetup setupFrom(const CommandLine& line);
ProgramSetup setupFromArguments(const QStringList& arguments);

class Program {
public:
    // Takes the single-copy lock at once: the check is made once per run, so reloading the
    // main window later never asks again.
    explicit Program(ProgramSetup setup = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Enters the user's own folder when the setup asks for it, then loads and shows the
    // main window, and the chooser with the setup's test picked; a refused second copy has
    // ended when this returns. The current folder changes nowhere else.
    void start();

    // Ends the program at once: every numbered file is closed, every window unloaded, and
    // the exit step runs. Whatever asks for it returns right after; later calls do nothing.
    void end();
    bool hasEnded() const { return ended_; }

    SequentialFiles& files() { return files_; }
    MediaCommands& media() { return media_; }
    WindowPrinter& printer() { return printer_; }
    Form1& form1() { return form1_; }
    Form2& chooser() { return chooser_; }
    Form5& results() { return results_; }
    Form7& lookup() { return lookup_; }
    frmAbout& about() { return about_; }

private:
    void enterUserFolder();
    void pickGivenTest();
    void wireMain();
    void wireChooser();
    void wireResults();
    void wireLookup();
    void wireAbout();
    // Runs a window's handler only while the program goes on.
    std::function<void()> unlessEnded(std::function<void()> action);

    // Before the windows, so that it watches every text control they make.
    PasteGuard pasteGuard_;
    SequentialFiles files_;
    InstanceGuard guard_;
    MediaCommands media_;
    WindowPrinter printer_;
    Form1 form1_;
    Form2 chooser_;
    Form5 results_;
    Form7 lookup_;
    frmAbout about_;
    std::vector<Form*> windows_;
    std::function<void(int)> exitStep_;
    QString programFolder_;
    bool userFolder_ = false;
    QString givenTest_;
    bool ended_ = false;
    // The test the chooser opened last, for the results of its run.
    QString openedTestName_;
    int openedQuestionCount_ = 0;
};

} // namespace orvista
