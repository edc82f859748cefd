#pragma once
// The folder of the user's own that the program works in when started from the desktop
// menu: "Orvista" in the user's documents folder, as the XDG user folders name it
// ("Документы" on a Russian desktop). There the chooser looks for tests first, and
// "tempa" and the saved results land, instead of loose in the home folder.

#include <QString>

namespace orvista {

// <documents folder>/Orvista, read afresh on every call.
QString userFolderPath();

// Makes the folder when it is missing. A folder that holds no test yet gets the sample
// tests (*.tst of samplesFolder) copied in, so the chooser shows them at once; a file
// already there is never replaced. Empty when the folder is ready, otherwise why it cannot
// be used, in Russian. A sample that cannot be copied is left out without a word.
QString prepareUserFolder(const QString& folder, const QString& samplesFolder);

} // namespace orvista
