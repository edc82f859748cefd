/*
 * Writes a file so that an ordinary one already at the path is replaced only once everything has
 * been written. open() picks one of two ways: a QSaveFile, which gathers the bytes in a temporary
 * file, or a plain QFile for a character device, which takes them directly. write() and abandon()
 * remember trouble, and commit() decides by it whether the result is kept. The order is open(),
 * write() as often as needed, then commit() once.
 */
#include "platform/outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace orvista {

namespace {

// Looks at the path before the device's error code, since a folder or a missing parent gives a
// more exact reason; the permission checks after the switch catch what the code left unspecific.
QString reasonOf(const QFileDevice& file, const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (!info.absoluteDir().exists())
        return QStringLiteral("папка \"%1\" не существует").arg(info.absolutePath());
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("нет прав на запись");
    case QFileDevice::ResourceError:
        return QStringLiteral("нет места на диске");
    default:
        break;
    }
    if (info.exists() && !info.isWritable())
        return QStringLiteral("нет прав на запись");
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("в папку \"%1\" нельзя записывать").arg(info.absolutePath());
    // The system's own words, in English, are kept as a detail after a Russian sentence.
    return QStringLiteral("файл не удалось записать (%1)").arg(file.errorString());
}

// stat() follows symbolic links, so a link to /dev/null counts as the device itself; when stat()
// fails the answer is false.
bool isCharacterDevice(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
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
        error = QStringLiteral("это папка, а не файл");
        status = OpenStatus::IsDirectory;
        return nullptr;
    }
    // The canonical path resolves links first, so a link to a regular file is not special; nor is
    // a path where nothing exists yet.
    const bool special = info.exists() && !QFileInfo(info.canonicalFilePath()).isFile();
    if (special && !isCharacterDevice(path)) {
        // Opening a pipe for writing waits for a reader that may never come.
        error = QStringLiteral("это не обычный файл");
        return nullptr;
    }
    QFileDevice* device = nullptr;
    bool opened = false;
    if (special) {
        out->direct_ = std::make_unique<QFile>(path);
        device = out->direct_.get();
        opened = out->direct_->open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
        // The target keeps its old content until commit() puts the new file in its place.
        out->save_ = std::make_unique<QSaveFile>(path);
        device = out->save_.get();
        opened = out->save_->open(QIODevice::WriteOnly);
    }
    if (!opened) {
        error = reasonOf(*device, path);
        if (!info.absoluteDir().exists())
            status = OpenStatus::NotFound;
        else if (device->error() == QFileDevice::PermissionsError)
            status = OpenStatus::NoPermission;
        return nullptr;
    }
    status = OpenStatus::Ok;
    return out;
}

bool OutputFile::write(QByteArrayView bytes) {
    QFileDevice& dev = save_ ? static_cast<QFileDevice&>(*save_) : *direct_;
    // A short write counts as failed too, and the flag stays set, so a later write that succeeds
    // can't make commit() pass.
    if (dev.write(bytes.data(), bytes.size()) != bytes.size()) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

void OutputFile::abandon(const QString& reason) {
    // The first reason wins, and it must not be empty: commit() takes an empty text to mean that
    // nothing was abandoned.
    if (abandonedBecause_.isEmpty())
        abandonedBecause_ = reason;
}

bool OutputFile::commit(QString& error) {
    // Bytes already sent to a device can't be taken back, so there it is just closed, while
    // cancelling a save file leaves the target as it was.
    if (!abandonedBecause_.isEmpty()) {
        error = abandonedBecause_;
        if (save_)
            save_->cancelWriting();
        else
            direct_->close();
        return false;
    }
    if (save_) {
        // QSaveFile::commit() in Qt 6.4 puts the copy in place even when flushing its own
        // buffer fails (a full disk, a file size limit), so the buffer is flushed here first.
        if (!save_->flush() || writeFailed_) {
            error = save_->error() == QFileDevice::ResourceError
                        ? QStringLiteral("нет места на диске")
                        : QStringLiteral("файл не удалось записать");
            save_->cancelWriting();
            return false;
        }
        if (!save_->commit()) {
            error = save_->error() == QFileDevice::ResourceError || writeFailed_
                        ? QStringLiteral("нет места на диске")
                        : reasonOf(*save_, save_->fileName());
            return false;
        }
        return true;
    }
    // The outcome is settled before close(), which may change the device's error state.
    const bool flushed = direct_->flush();
    const bool ok = flushed && !writeFailed_ && direct_->error() == QFileDevice::NoError;
    if (!ok)
        error = direct_->error() == QFileDevice::ResourceError || writeFailed_
                    ? QStringLiteral("нет места на диске")
                    : direct_->errorString();
    direct_->close();
    return ok;
}

QString OutputFile::errorString() const {
    return save_ ? save_->errorString() : direct_->errorString();
}

} // namespace orvista
