#include "platform/instance/lockclaim.h"

#include "platform/files/filedescriptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvista {

namespace {

// Something else may take the freed name between our removal and our next try.
constexpr int claimAttempts = 4;
// A copy that has just created its lock file writes its pid into it a moment later.
constexpr int creatorWriteMs = 100;

enum class Holder {
    Live,       // a copy holds the lock
    Gone,       // nothing lies under the name now: try again
    Unremovable // something that is no live copy's lock and cannot be removed
};

bool processRuns(qint64 pid, const QString& program) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return false;
    // A pid taken over by another program after a reboot is no copy of ours.
    QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    running.remove(QLatin1String(" (deleted)"));
    return running.isEmpty() || program.isEmpty() || QFileInfo(running).fileName() == program;
}

// Whether what the file says names a copy running now on this machine. This copy's own pid
// names a copy that ran before under the same pid (a container starts every run under the
// same few pids): this copy only gets here when it holds no lock at all.
bool namesLiveCopy(const QString& path) {
    qint64 pid = 0;
    QString host;
    QString program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program))
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false; // a lock from another machine that nobody here holds
    return pid != QCoreApplication::applicationPid() && processRuns(pid, program);
}

Holder removeIfGone(const QByteArray& native, int (*remove)(const char*)) {
    return remove(native.constData()) == 0 || errno == ENOENT ? Holder::Gone : Holder::Unremovable;
}

// No copy locks a link, a pipe or a device node. They go before QLockFile looks at the
// name, which would follow a link and wait for ever on a pipe.
Holder removeUnlockable(const QByteArray& native) {
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return Holder::Gone;
    return removeIfGone(native, ::unlink);
}

// Called while the lock file could not be created because something lies under its name.
Holder inspect(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::lstat(native.constData(), &before) != 0)
        return errno == ENOENT ? Holder::Gone : Holder::Unremovable;
    // Only an empty folder is removed: what lies in a folder is not ours to delete.
    if (S_ISDIR(before.st_mode))
        return removeIfGone(native, ::rmdir);
    if (!S_ISREG(before.st_mode))
        return removeUnlockable(native);

    const FileDescriptor file(
        ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0)
        return errno == ENOENT ? Holder::Gone : Holder::Unremovable;
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Holder::Live : Holder::Unremovable;

    // Nobody holds the lock. A copy that created the file an instant ago (and found its own
    // lock taken by this look) writes its pid next; one whose file names it still runs.
    qint64 pid = 0;
    if (!QLockFile(path).getLockInfo(&pid, nullptr, nullptr))
        QThread::msleep(creatorWriteMs);
    if (namesLiveCopy(path))
        return Holder::Live;
    struct stat now {};
    if (::lstat(native.constData(), &now) != 0 || now.st_ino != before.st_ino ||
        now.st_dev != before.st_dev)
        return Holder::Gone; // replaced meanwhile: look again
    return removeIfGone(native, ::unlink);
}

} // namespace

LockClaim claimLock(const QString& path, std::unique_ptr<QLockFile>& held) {
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        if (removeUnlockable(native) == Holder::Unremovable)
            return LockClaim::NotPossible;
        auto lock = std::make_unique<QLockFile>(path);
        // A copy may run for days: only a dead holder makes a lock stale, never its age.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            held = std::move(lock);
            return LockClaim::Taken;
        }
        // No permission, a read-only or full disk, a file-size limit: no lock file here.
        if (lock->error() != QLockFile::LockFailedError)
            return LockClaim::NotPossible;
        switch (inspect(path)) {
        case Holder::Live:
            return LockClaim::HeldByLiveCopy;
        case Holder::Gone:
            continue;
        case Holder::Unremovable:
            return LockClaim::NotPossible;
        }
    }
    return LockClaim::NotPossible;
}

bool heldByLiveCopy(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const FileDescriptor file(
        ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    return namesLiveCopy(path);
}

} // namespace orvista
