#include "platform/instance/instanceguard.h"

#include "platform/instance/lockclaim.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace orvista {

namespace {

// A folder in the shared temporary folder is trusted only when it is a real folder of this
// user's that nobody else can write into: someone else could have made one of that name to
// lock us out, or to watch.
bool isOwnFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool makeOwnFolder(const QString& path) {
    constexpr mode_t ownerOnlyFolder = S_IRWXU;
    ::mkdir(QFile::encodeName(path).constData(), ownerOnlyFolder);
    return isOwnFolder(path);
}

} // namespace

QString InstanceGuard::runtimeFolder() {
    const QString own = qEnvironmentVariable("ORVISTA_RUNTIME_DIR");
    if (!own.isEmpty())
        return own;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString InstanceGuard::userTempFolder() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("orvista-%1").arg(::geteuid()));
}

InstanceGuard::InstanceGuard(const QString& name) {
    const QString fileName = name + QStringLiteral(".lock");
    const QString first = runtimeFolder();
    const QString second = userTempFolder();
    QStringList tried;
    for (const QString& folder : {first, second}) {
        // The runtime folder is the user's by the system's word; one in the shared temporary
        // folder must be checked.
        const bool ready =
            folder == first ? !first.isEmpty() && QDir().mkpath(first) : makeOwnFolder(second);
        if (!ready) {
            tried << folder;
            continue;
        }
        const QString path = QDir(folder).filePath(fileName);
        switch (claimLock(path, lock_)) {
        case LockClaim::Taken:
            // A copy that started while the first place took no writes holds its lock in
            // the second place.
            if (folder == first && isOwnFolder(second) &&
                heldByLiveCopy(QDir(second).filePath(fileName))) {
                lock_.reset();
                anotherCopy_ = true;
                return;
            }
            lockPath_ = path;
            return;
        case LockClaim::HeldByLiveCopy:
            anotherCopy_ = true;
            return;
        case LockClaim::NotPossible:
            tried << folder;
            break;
        }
    }
    // Refusing to start for want of a lock would keep the user from working at all.
    tried.removeAll(QString());
    qWarning("Orvista: не удалось создать файл блокировки (%s): запуск второй копии программы "
             "не будет замечен.",
             qUtf8Printable(tried.join(QStringLiteral(", "))));
}

InstanceGuard::~InstanceGuard() = default;

} // namespace orvista
