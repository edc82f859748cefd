/*
 * Writes a file by one of two routes chosen when it is opened: straight onto a character device
 * through QFile, or through a ReplacingFile for regular files, links and new names. Exactly one of
 * the two is set in an object that open() returns, and the other methods branch on it. Callers
 * write, may abandon the file with a reason, and then commit, which reports the outcome. Failures
 * to open give both a reason text and an OpenStatus.
 */
#include "platform/files/outputfile.h"

#include "platform/files/systemerror.h"

#include <cerrno>
#include <sys/stat.h>

namespace orvista {

namespace {

OpenStatus statusOf(int error) {
    switch (error) {
    case ENOENT:
        return OpenStatus::NotFound;
    case EISDIR:
        return OpenStatus::IsDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenStatus::NoPermission;
    default:
        break;
    }
    return OpenStatus::Failed;
}

QString deviceReason(const QFileDevice& device) {
    switch (device.error()) {
    case QFileDevice::ResourceError:
        return systemErrorReason(ENOSPC);
    case QFileDevice::PermissionsError:
        return systemErrorReason(EACCES);
    default:
        break;
    }
    return QStringLiteral("устройство не принимает запись");
}

} // namespace

std::unique_ptr<OutputFile> OutputFile::open(const QString& path, NameUse use, Placing placing,
                                             QString& error, OpenStatus& status) {
    std::unique_ptr<OutputFile> out(new OutputFile);
    status = OpenStatus::Failed;
    if (path.isEmpty()) {
        error = QStringLiteral("не указано имя файла");
        status = OpenStatus::NotFound;
        return nullptr;
    }
    int errorNumber = 0;
    // What the name leads to; the program's own name is never followed.
    std::optional<QString> target = path;
    if (use == NameUse::Given)
        target = SharedFolder::follow(path, error, errorNumber);
    // Empty only when the name could not be followed; the status is then derived from the error
    // number that follow() was given to fill.
    if (!target) {
        status = statusOf(errorNumber);
        return nullptr;
    }
    struct stat st {};
    // lstat() does not follow a link, so a link under the program's own name is seen as a link and
    // left to ReplacingFile.
    const bool exists = ::lstat(QFile::encodeName(*target).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = systemErrorReason(EISDIR);
        status = OpenStatus::IsDirectory;
        return nullptr;
    }
    const bool special = exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
    if (special && (use == NameUse::Own || !S_ISCHR(st.st_mode))) {
        // Opening a pipe for writing waits for a reader that may never come.
        error = notRegularFileReason();
        return nullptr;
    }
    // Only a character device under a given name, such as /dev/null, is still special here, and it
    // is written in place.
    if (special) {
        out->direct_ = std::make_unique<QFile>(*target);
        if (!out->direct_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = deviceReason(*out->direct_);
            if (out->direct_->error() == QFileDevice::PermissionsError)
                status = OpenStatus::NoPermission;
            return nullptr;
        }
    } else {
        out->replacing_ = ReplacingFile::open(*target, use, placing, error, errorNumber);
        if (!out->replacing_) {
            status = statusOf(errorNumber);
            return nullptr;
        }
    }
    status = OpenStatus::Ok;
    return out;
}

bool OutputFile::write(QByteArrayView bytes) {
    const bool written = replacing_ ? replacing_->write(bytes)
                                    : direct_->write(bytes.data(), bytes.size()) == bytes.size();
    // Remembered because a short write can leave the device with no error of its own; commit()
    // then reports ENOSPC.
    if (!written)
        writeFailed_ = true;
    return written;
}

void OutputFile::abandon(const QString& reason) {
    // The first reason wins. An empty one would not count as abandoning, because commit() tests
    // the text itself.
    if (abandonedBecause_.isEmpty())
        abandonedBecause_ = reason;
}

bool OutputFile::commit(QString& error) {
    if (!abandonedBecause_.isEmpty()) {
        error = abandonedBecause_;
        if (replacing_)
            replacing_->cancel();
        else
            direct_->close();
        return false;
    }
    if (replacing_)
        return replacing_->commit(error);
    // QFile buffers its output, so a write that looked successful may fail only now.
    const bool flushed = direct_->flush();
    const bool ok = flushed && !writeFailed_ && direct_->error() == QFileDevice::NoError;
    if (!ok)
        error = writeFailed_ && direct_->error() == QFileDevice::NoError ? systemErrorReason(ENOSPC)
                                                                         : deviceReason(*direct_);
    // Closing comes last because it can clear the device error that the lines above read.
    direct_->close();
    return ok;
}

bool OutputFile::nameTaken() const {
    return replacing_ && replacing_->nameTaken();
}

std::optional<ReplacingFile::Identity> OutputFile::placed() const {
    // A device written in place has no replaced file to identify.
    if (!replacing_)
        return std::nullopt;
    return replacing_->placed();
}

QString OutputFile::errorString() const {
    return replacing_ ? replacing_->errorString() : deviceReason(*direct_);
}

} // namespace orvista
