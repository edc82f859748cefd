#pragma once
// What the chooser's drive, folder and file lists show, read from the file system. Paths are
// absolute, canonical and use '/'.

#include <QString>
#include <QStringList>
#include <vector>

namespace orvista {

struct ChooserVolume {
    QString rootPath;
    QString label; // the volume's own name; often empty
};

// The mounted volumes that are ready and whose root is a readable folder, the root volume
// first and the others by their root paths.
std::vector<ChooserVolume> readyVolumes();

// Whether the volume is still mounted at that root and its root can be listed.
bool volumeIsReady(const QString& rootPath);

// The root of the volume that holds the folder; "/" when that cannot be told.
QString volumeRootOf(const QString& folder);

// Whether the folder is there and its entries can be listed.
bool canListFolder(const QString& folder);

// The folder as the lists name it (canonical, so a link to a folder opens its target), or an
// empty text when there is no such folder.
QString canonicalFolder(const QString& folder);

// The folders from the volume's root down to the folder itself, each as a full path.
QStringList folderChain(const QString& volumeRoot, const QString& folder);

// The names of the visible subfolders, sorted without regard to case.
QStringList subfolderNames(const QString& folder);

// The names of the visible *.tst files (the extension in any case, as the file systems the
// tests come from do not tell case apart), sorted without regard to case.
QStringList testFileNames(const QString& folder);

} // namespace orvista
