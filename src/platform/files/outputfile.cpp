#include "platform/files/outputfile.h"

#include "platform/files/systemerror.h"

#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace orvista {

namespace {

bool isCharacterDevice(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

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

std::unique_ptr<OutputFile> OutputFile::open(const QString& path, QString& error,
                                             OpenStatus& status) {
    std::unique_ptr<OutputFile> out(new OutputFile);
    status = OpenStatus::Failed;
    if (path.isEmpty()) {
        error = QStringLiteral("не указано имя файла");
        status = OpenStatus::NotFound;
        return nullptr;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        error = systemErrorReason(EISDIR);
        status = OpenStatus::IsDirectory;
        return nullptr;
    }
    const bool special = info.exists() && !QFileInfo(info.canonicalFilePath()).isFile();
    if (special && !isCharacterDevice(path)) {
        // Opening a pipe for writing waits for a reader that may never come.
        error = QStringLiteral("это не обычный файл");
        return nullptr;
    }
    if (special) {
        out->direct_ = std::make_unique<QFile>(path);
        if (!out->direct_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = deviceReason(*out->direct_);
            if (out->direct_->error() == QFileDevice::PermissionsError)
                status = OpenStatus::NoPermission;
            return nullptr;
        }
    } else {
        int errorNumber = 0;
        out->replacing_ = ReplacingFile::open(path, error, errorNumber);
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
    if (!written)
        writeFailed_ = true;
    return written;
}

void OutputFile::abandon(const QString& reason) {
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
    const bool flushed = direct_->flush();
    const bool ok = flushed && !writeFailed_ && direct_->error() == QFileDevice::NoError;
    if (!ok)
        error = writeFailed_ && direct_->error() == QFileDevice::NoError ? systemErrorReason(ENOSPC)
                                                                         : deviceReason(*direct_);
    direct_->close();
    return ok;
}

QString OutputFile::errorString() const {
    return replacing_ ? replacing_->errorString() : deviceReason(*direct_);
}

} // namespace orvista
