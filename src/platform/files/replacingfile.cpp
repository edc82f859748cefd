#include "platform/files/replacingfile.h"

#include "platform/files/filedescriptor.h"
#include "platform/files/quoted.h"
#include "platform/files/systemerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvista {

namespace {

constexpr int nameAttempts = 100;
constexpr int randomLetterCount = 6;
constexpr int hashDigits = 16;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString randomLetters() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < randomLetterCount; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return text;
}

// Why a file cannot be made in the folder.
QString reasonInFolder(const QString& folder, int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("папка %1 не существует").arg(quotedName(folder));
    case EACCES:
    case EPERM:
        return QStringLiteral("в папку %1 нельзя записывать").arg(quotedName(folder));
    default:
        break;
    }
    return systemErrorReason(error);
}

QString tooManyTemporaries(const QString& folder) {
    return QStringLiteral("не удалось создать временный файл в папке %1").arg(quotedName(folder));
}

ReplacingFile::Identity identityOfStatus(const struct stat& st) {
    constexpr qint64 nsPerSecond = 1000000000;
    return {st.st_dev, st.st_ino, qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * nsPerSecond + st.st_mtim.tv_nsec};
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString ReplacingFile::temporaryPrefix(const QString& fileName) {
    const QByteArray digest = QCryptographicHash::hash(native(fileName), QCryptographicHash::Sha1);
    return QStringLiteral(".orvista-%1-").arg(QString::fromLatin1(digest.toHex().left(hashDigits)));
}

ReplacingFile::Identity ReplacingFile::identityOf(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return identityOfStatus(st);
}

std::unique_ptr<ReplacingFile> ReplacingFile::open(const QString& path, NameUse use,
                                                   Placing placing, QString& error,
                                                   int& errorNumber) {
    errorNumber = 0;
    std::unique_ptr<ReplacingFile> file(new ReplacingFile);
    const auto fail = [&](int number, const QString& reason) {
        errorNumber = number;
        error = reason;
        return nullptr;
    };
    file->placing_ = placing;
    if (use == NameUse::Own) {
        file->target_ = path;
    } else if (const auto followed = SharedFolder::follow(path, error, errorNumber)) {
        file->target_ = *followed;
    } else {
        return nullptr;
    }
    const QFileInfo target(file->target_);
    const QString folder = target.absolutePath();

    struct stat existing {};
    if (::lstat(native(file->target_).constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail(EISDIR, systemErrorReason(EISDIR));
        // A link under the program's own name is replaced, and so is a file there, which is
        // another copy's as much as this one's. A file the user names keeps its permissions,
        // and one the user may not change is not replaced behind the user's back either.
        if (use == NameUse::Given && placing == Placing::Replace) {
            if (::access(native(file->target_).constData(), W_OK) != 0)
                return fail(errno, systemErrorReason(errno));
            file->existingMode_ = static_cast<int>(existing.st_mode & permissionBits);
        }
    } else if (errno != ENOENT) {
        return fail(errno, systemErrorReason(errno)); // a name too long, a file on the way
    } else if (struct stat dir{}; ::stat(native(folder).constData(), &dir) != 0) {
        return fail(errno, reasonInFolder(folder, errno));
    }

    file->prefix_ = QDir(folder).filePath(temporaryPrefix(target.fileName()));
    // Until it has the permissions of the file it replaces, nobody else may read it.
    const mode_t mode = file->existingMode_ >= 0 ? ownerOnlyMode : modeUnderUmask;
    // A file without a name, where the disk can make one, leaves nothing behind when the
    // save is killed before its end: it gets its name just before the rename.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            file->fd_ = fd;
            return file;
        }
    }
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QString candidate = file->prefix_ + randomLetters();
        const int fd =
            ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno, reasonInFolder(folder, errno));
        }
        // Held for as long as the save runs, so that the cleaning after another save of the
        // name leaves it alone; one that took it for a leftover an instant ago removes it.
        struct stat made {};
        const bool takenForLeftover = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (takenForLeftover || ::fstat(fd, &made) != 0 || made.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        file->fd_ = fd;
        file->temporary_ = candidate;
        return file;
    }
    return fail(EEXIST, tooManyTemporaries(folder));
}

int ReplacingFile::nameTemporary() {
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QString candidate = prefix_ + randomLetters();
        const int failure = SharedFolder::claim(fd_, QString(), candidate);
        if (failure == 0)
            temporary_ = candidate;
        if (failure != EEXIST)
            return failure;
    }
    return EEXIST;
}

ReplacingFile::~ReplacingFile() {
    removeTemporary();
}

bool ReplacingFile::write(QByteArrayView bytes) {
    if (writeError_ != 0 || fd_ < 0)
        return false;
    if (writeAll(fd_, bytes, writeError_))
        return true;
    error_ = systemErrorReason(writeError_);
    return false;
}

bool ReplacingFile::commit(QString& error) {
    const auto fail = [&](const QString& reason) {
        error = reason;
        removeTemporary();
        return false;
    };
    if (fd_ < 0)
        return fail(notOpenForWritingReason());
    if (writeError_ != 0)
        return fail(error_);
    // A network disk may refuse the bytes only when they reach it.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        return fail(systemErrorReason(errno));
    struct stat written {};
    if (existingMode_ >= 0)
        ::fchmod(fd_, static_cast<mode_t>(existingMode_));
    else if (addedPermissions_ != 0 && ::fstat(fd_, &written) == 0)
        ::fchmod(fd_, (written.st_mode & permissionBits) | addedPermissions_);
    if (::fstat(fd_, &written) == 0)
        placed_ = identityOfStatus(written);
    if (placing_ == Placing::IfFree) {
        // Checking that the name is free and then writing would be two steps, and another
        // copy saving under the same name could land between them.
        if (const int failure = SharedFolder::claim(fd_, temporary_, target_); failure != 0) {
            nameTaken_ = failure == EEXIST;
            return fail(nameTaken_ ? QStringLiteral("файл с таким именем уже есть")
                                   : systemErrorReason(failure));
        }
    } else {
        // A rename replaces the file in one step; it needs a name to rename from. Named and
        // renamed while still held, so no cleaning takes it for a leftover before it is in
        // place.
        if (temporary_.isEmpty()) {
            if (const int failure = nameTemporary(); failure != 0)
                return fail(failure == EEXIST
                                ? tooManyTemporaries(QFileInfo(target_).absolutePath())
                                : systemErrorReason(failure));
        }
        if (::rename(native(temporary_).constData(), native(target_).constData()) != 0)
            return fail(systemErrorReason(errno));
    }
    ::close(fd_);
    fd_ = -1;
    temporary_.clear();
    syncFolder(QFileInfo(target_).absolutePath());
    removeLeftovers();
    return true;
}

void ReplacingFile::cancel() {
    removeTemporary();
}

void ReplacingFile::removeTemporary() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(native(temporary_).constData());
        temporary_.clear();
    }
}

void ReplacingFile::removeLeftovers() const {
    const QFileInfo target(target_);
    const QString prefix = temporaryPrefix(target.fileName());
    const QRegularExpression ours(QStringLiteral("^%1[A-Za-z0-9]{%2}$")
                                      .arg(QRegularExpression::escape(prefix))
                                      .arg(randomLetterCount));
    const QDir folder = target.absoluteDir();
    const QStringList found =
        folder.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : found) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = native(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // A save still running holds its temporary; only those nobody holds are leftovers.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            S_ISREG(opened.st_mode) && ::lstat(path.constData(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace orvista
