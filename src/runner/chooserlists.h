#pragma once
// What the chooser's folder and file lists show, read from the file system (the drives come
// from platform/desktop/drives.h). Paths are absolute, canonical and use '/'.

#include <QString>
#include <QStringList>

namespace orvista {

// The folder as the lists name it (canonical, so a link to a folder opens its target), or an
// empty text when there is no such folder.
QString canonicalFolder(const QString& folder);

// The folders from the volume's root down to the folder itself, each as a full path; from the
// file system's root when the folder does not lie on that volume.
QStringList folderChain(const QString& volumeRoot, const QString& folder);

// The names of the visible subfolders, sorted without regard to case.
QStringList subfolderNames(const QString& folder);

// The names of the visible *.tst files (the extension in any case, as the file systems the
// tests come from do not tell case apart), sorted without regard to case.
QStringList testFileNames(const QString& folder);

} // namespace orvista
