#include "platform/files/sharedfolder.h"

#include "platform/files/filedescriptor.h"
#include "platform/files/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvista::SharedFolder {

namespace {

// As many links as the system follows before it gives up with ELOOP.
constexpr int linkDepth = 40;

const QString linkReason = QStringLiteral("это ссылка, а не обычный файл");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Nobody but the user (or the system) may put a link into the folder.
bool writableByNobodyElse(const QString& folder) {
    struct stat st {};
    if (::stat(native(folder).constData(), &st) != 0)
        return false;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersWrite && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

std::optional<QString> linkTarget(const QString& link) {
    // A buffer of a size known where it is read into, so that the hardened build checks it.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(native(link).constData(), target, sizeof target);
    if (length < 0 || length >= ssize_t(sizeof target))
        return std::nullopt;
    // A relative target is read from the link's own folder.
    return QDir(QFileInfo(link).absolutePath())
        .filePath(QFile::decodeName(QByteArray(target, length)));
}

} // namespace

int openRegular(const QString& path, int flags, QString& reason, int& error) {
    const QByteArray name = native(path);
    const int fd =
        ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, modeUnderUmask);
    struct stat st {};
    if (fd < 0) {
        error = errno;
        // O_NOFOLLOW tells a link by ELOOP, as the system tells links that go round.
        if (::lstat(name.constData(), &st) != 0)
            reason = systemErrorReason(error);
        else if (S_ISLNK(st.st_mode))
            reason = linkReason;
        else if (S_ISDIR(st.st_mode))
            reason = systemErrorReason(EISDIR);
        else if (!S_ISREG(st.st_mode))
            reason = notRegularFileReason();
        else
            reason = systemErrorReason(error);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        reason = S_ISDIR(st.st_mode) ? systemErrorReason(EISDIR) : notRegularFileReason();
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<QString> follow(const QString& name, QString& reason, int& error) {
    QString current = name;
    for (int depth = 0; depth < linkDepth; ++depth) {
        struct stat st {};
        // A file, a free name, or a name whose trouble the open itself tells.
        if (::lstat(native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (st.st_uid != ::geteuid() && !writableByNobodyElse(QFileInfo(current).absolutePath())) {
            error = EACCES;
            reason = QStringLiteral("это ссылка другого пользователя в папке, куда пишут и "
                                    "другие, а по таким ссылкам программа не записывает");
            return std::nullopt;
        }
        const std::optional<QString> target = linkTarget(current);
        if (!target) {
            error = errno ? errno : ENAMETOOLONG;
            reason = systemErrorReason(error);
            return std::nullopt;
        }
        current = *target;
    }
    error = ELOOP;
    reason = systemErrorReason(ELOOP);
    return std::nullopt;
}

int claim(int fd, const QString& temporary, const QString& name) {
    const QByteArray to = native(name);
    if (temporary.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) ==
                       0
                   ? 0
                   : errno;
    }
    const QByteArray from = native(temporary);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A disk that cannot rename without replacing (some network shares) can still link.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // A disk that can do neither: the look and the rename are two steps, as on such disks
    // they always were.
    if (struct stat st{}; ::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

unsigned sharedPermissions(const QString& folder) {
    struct stat st {};
    if (::stat(native(folder).constData(), &st) != 0)
        return 0;
    unsigned bits = 0;
    if (st.st_mode & S_IWGRP)
        bits |= S_IRGRP | S_IWGRP;
    if (st.st_mode & S_IWOTH)
        bits |= S_IROTH | S_IWOTH;
    return bits;
}

} // namespace orvista::SharedFolder
