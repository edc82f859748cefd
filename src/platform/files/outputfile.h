#pragma once
// A file opened for sequential output. A regular file is written to a temporary copy and
// put in place only when it is closed, so a failed write never damages what was there.

#include "platform/files/openstatus.h"
#include "platform/files/replacingfile.h"

#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace orvista {

class OutputFile {
public:
    // Creates the file or empties an existing one (as the user sees it after close); a file
    // placed only if its name is free leaves one that is there as it is.
    static std::unique_ptr<OutputFile> open(const QString& path, NameUse use, Placing placing,
                                            QString& error, OpenStatus& status);

    bool write(QByteArrayView bytes);
    // Marks the content as incomplete, for a line the caller could not write: commit then
    // keeps the file as it was and fails with the reason given here.
    void abandon(const QString& reason);
    // Puts the written bytes in place; false (with the reason) when they could not be, and
    // then a file that was there before is left as it was.
    bool commit(QString& error);
    // After a failed commit: the name was taken by another file meanwhile.
    bool nameTaken() const;
    // The regular file the commit put in place; nothing for a device.
    std::optional<ReplacingFile::Identity> placed() const;
    // Why the last write failed, in Russian.
    QString errorString() const;

private:
    OutputFile() = default;
    // Devices, pipes and other special files cannot be replaced by a rename; they are
    // written directly (renaming over /dev/full as root would destroy the device node).
    std::unique_ptr<ReplacingFile> replacing_;
    std::unique_ptr<QFile> direct_;
    bool writeFailed_ = false;
    QString abandonedBecause_;
};

} // namespace orvista
