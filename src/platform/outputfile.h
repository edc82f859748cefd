#pragma once
// A file opened for sequential output. A regular file is written to a temporary copy and
// put in place only when it is closed, so a failed write never damages what was there.

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

namespace orvista {

class OutputFile {
public:
    // Creates the file or empties an existing one (as the user sees it after close).
    static std::unique_ptr<OutputFile> open(const QString& path, QString& error);

    bool write(QByteArrayView bytes);
    // Puts the written bytes in place; false (with the reason) when they could not be.
    bool commit(QString& error);
    QString errorString() const;

private:
    OutputFile() = default;
    // Devices, pipes and other special files cannot be replaced by a rename; they are
    // written directly (renaming over /dev/full as root would destroy the device node).
    std::unique_ptr<QSaveFile> save_;
    std::unique_ptr<QFile> direct_;
    bool writeFailed_ = false;
};

} // namespace orvista
