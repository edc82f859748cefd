#include "platform/desktop/drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace orvista {

namespace {

// File systems that keep no one's files on a disk or a network share: the kernel's own
// views, memory, and the stand-ins of mounts made on demand.
const QSet<QByteArray> systemFileSystems{
    "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
    "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
    "mqueue",     "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
    "securityfs", "sysfs",       "tmpfs",    "tracefs",
};

QString userName() {
    const passwd* account = getpwuid(geteuid());
    return account ? QFile::decodeName(account->pw_name) : qEnvironmentVariable("USER");
}

// Where removable and network volumes are mounted: udisks puts them in /media/<user>/
// (Debian, Ubuntu) or /run/media/<user>/ (Fedora, Arch); by hand they go at or just under
// /media and /mnt. Deeper mounts there are a system's or a container's own.
bool isMediaPlace(const QString& path, const QString& user) {
    // The most folders in a volume's path: /media/<user>/<volume>, /mnt/<volume>; and the
    // folders of /run/media/<user>/<volume>, where the user's name is the third.
    constexpr qsizetype deepestUnderMedia = 3;
    constexpr qsizetype deepestUnderMnt = 2;
    constexpr qsizetype underRunMedia = 4;
    constexpr qsizetype runMediaUser = 2;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString top = parts.value(0);
    if (top == QLatin1String("media"))
        return parts.size() <= deepestUnderMedia;
    if (top == QLatin1String("mnt"))
        return parts.size() <= deepestUnderMnt;
    return top == QLatin1String("run") && parts.value(1) == QLatin1String("media") &&
           parts.size() == underRunMedia && !user.isEmpty() && parts.value(runMediaUser) == user;
}

// Snaps, and disc images opened from a file.
bool isReadOnlyLoopImage(const QStorageInfo& storage) {
    return storage.isReadOnly() && storage.device().startsWith("/dev/loop");
}

} // namespace

std::vector<Drive> listDrives() {
    const QString root = QDir::rootPath();
    const QStorageInfo home(QDir::homePath());
    const QString homeRoot = home.isValid() ? home.rootPath() : QString();
    const QString user = userName();

    // A volume mounted over another at the same place is the one seen there.
    std::vector<QStorageInfo> seen;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const auto same = std::find_if(seen.begin(), seen.end(), [&](const QStorageInfo& s) {
            return s.rootPath() == storage.rootPath();
        });
        if (same != seen.end())
            *same = storage;
        else
            seen.push_back(storage);
    }

    // The root is always there, even where it is no mount point of its own (a chroot).
    std::vector<Drive> drives{{root, QStorageInfo::root().name()}};
    for (const QStorageInfo& storage : seen) {
        const QString path = storage.rootPath();
        if (path == root || !storage.isValid() || !storage.isReady())
            continue;
        const bool isDrive =
            path == homeRoot ||
            (isMediaPlace(path, user) && !systemFileSystems.contains(storage.fileSystemType()) &&
             !isReadOnlyLoopImage(storage));
        // Only folders can be browsed: containers mount single files (hosts, resolv.conf) too.
        if (isDrive && canListFolder(path))
            drives.push_back({path, storage.name()});
    }
    std::sort(drives.begin() + 1, drives.end(),
              [](const Drive& a, const Drive& b) { return a.rootPath < b.rootPath; });
    return drives;
}

bool isDriveReady(const QString& rootPath) {
    const QStorageInfo storage(rootPath);
    return storage.isValid() && storage.isReady() && storage.rootPath() == rootPath &&
           canListFolder(rootPath);
}

QString driveRootOf(const QString& folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() && !storage.rootPath().isEmpty() ? storage.rootPath()
                                                              : QDir::rootPath();
}

bool canListFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace orvista
