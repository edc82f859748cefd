#pragma once
// The program's command line, read before any window or display is needed, so that --help,
// --version and a mistyped option answer in a terminal without one.
//
//   orvista [--user-folder] [FILE.tst]
//
// Qt's own options (-platform, -style, -display, ...) are left for the application object.

#include <QString>
#include <QStringList>

namespace orvista {

struct CommandLine {
    enum class Action { Run, Help, Version, Mistake };
    Action action = Action::Run;
    // Work in the user's own folder, as the desktop menu starts the program.
    bool userFolder = false;
    // The test to start with, picked in the chooser: absolute, resolved against the folder
    // the program was started in, before it moves to the user's folder. Empty for none.
    QString testFile;
    // What is wrong with the command line, in Russian, for Action::Mistake.
    QString mistake;
};

// `arguments` as the program got them, its own name first.
CommandLine parseCommandLine(const QStringList& arguments);

// Printed for --help and --version; each ends with a line end.
QString helpText();
QString versionText();

// Exit statuses beside 0, a run that ended normally.
inline constexpr int noDisplayStatus = 1;
inline constexpr int commandLineMistakeStatus = 2;

} // namespace orvista
