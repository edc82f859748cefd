#include "platform/instanceguard.h"

#include "platform/lockclaim.h"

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
    ::mkdir(QFile::encodeName(path).constData(), 0700);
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

    if (!first.isEmpty()) {
        QDir().mkpath(first);
        const QString path = QDir(first).filePath(fileName);
        switch (claimLock(path, lock_)) {
        case LockClaim::Taken:
            // A copy that started while this folder took no writes holds its lock in the
            // second place.
            if (isOwnFolder(second) && heldByLiveCopy(QDir(second).filePath(fileName))) {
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
            tried << first;
            break;
        }
    }
    if (makeOwnFolder(second)) {
        const QString path = QDir(second).filePath(fileName);
        switch (claimLock(path, lock_)) {
        case LockClaim::Taken:
            lockPath_ = path;
            return;
        case LockClaim::HeldByLiveCopy:
            anotherCopy_ = true;
            return;
        case LockClaim::NotPossible:
            break;
        }
    }
    tried << second;
    // Refusing to start for want of a lock would keep the user from working at all.
    qWarning("Orvista: не удалось создать файл блокировки (%s): запуск второй копии программы "
             "не будет замечен.",
             qUtf8Printable(tried.join(QStringLiteral(", "))));
}

InstanceGuard::~InstanceGuard() = default;

} // namespace orvista
