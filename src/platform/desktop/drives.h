#pragma once
// The chooser's drives: of the mounted volumes, those a person calls drives. Paths are
// absolute, canonical and use '/'.

#include <QString>
#include <vector>

namespace orvista {

struct Drive {
    QString rootPath;
    QString label; // the volume's own name; often empty
};

// The root volume first, then by root path: the volume of the home folder where it is not
// the root's, and the volumes mounted where removable and network volumes go: by udisks in
// /media/<user>/ or /run/media/<user>/, by hand at or under /media and /mnt. Never the
// system's own mounts (anything else under /run, /boot, /snap, /proc, /sys, /dev, a
// container's mounted files), memory file systems or read-only loop images (snaps, disc
// images); only volumes that are ready and whose root folder can be listed.
std::vector<Drive> listDrives();

// Whether the volume is still mounted at that root and its root can be listed.
bool isDriveReady(const QString& rootPath);

// The root of the volume that holds the folder; the file system's root when that cannot be
// told.
QString driveRootOf(const QString& folder);

// Whether the folder is there and its entries can be listed: what a drive's root, like any
// folder the chooser opens, must allow.
bool canListFolder(const QString& folder);

} // namespace orvista
