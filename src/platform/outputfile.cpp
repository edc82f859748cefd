#include "platform/outputfile.h"

#include <QDir>
#include <QFileInfo>

namespace orvista {

namespace {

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
    return file.errorString();
}

} // namespace

std::unique_ptr<OutputFile> OutputFile::open(const QString& path, QString& error) {
    std::unique_ptr<OutputFile> out(new OutputFile);
    if (path.isEmpty()) {
        error = QStringLiteral("не указано имя файла");
        return nullptr;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("это папка, а не файл");
        return nullptr;
    }
    const bool special = info.exists() && !QFileInfo(info.canonicalFilePath()).isFile();
    if (special) {
        out->direct_ = std::make_unique<QFile>(path);
        if (!out->direct_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = reasonOf(*out->direct_, path);
            return nullptr;
        }
    } else {
        out->save_ = std::make_unique<QSaveFile>(path);
        if (!out->save_->open(QIODevice::WriteOnly)) {
            error = reasonOf(*out->save_, path);
            return nullptr;
        }
    }
    return out;
}

bool OutputFile::write(QByteArrayView bytes) {
    QFileDevice& dev = save_ ? static_cast<QFileDevice&>(*save_) : *direct_;
    if (dev.write(bytes.data(), bytes.size()) != bytes.size()) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

bool OutputFile::commit(QString& error) {
    if (save_) {
        if (!save_->commit()) {
            error = save_->error() == QFileDevice::ResourceError || writeFailed_
                        ? QStringLiteral("нет места на диске")
                        : reasonOf(*save_, save_->fileName());
            return false;
        }
        return true;
    }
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
