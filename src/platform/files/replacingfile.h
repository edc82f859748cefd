#pragma once
// A regular file written anew without risk to what was there: the bytes go to a temporary
// file beside it, which takes the file's place by a rename only once every byte is written
// and on the disk. A failed or killed save leaves the earlier file as it was.
//
// Where the disk can make a file without a name (O_TMPFILE), the bytes go to one, and a
// save killed before its end leaves nothing behind. The name it gets just before the
// rename, and the name of a temporary on other disks, is short whatever the file's
// (".orvista-<16 hex digits of the file's name>-<6 random letters>"), so every name that
// can be saved at all can also be replaced. A save killed while its temporary has a name
// leaves it behind; the next save of the same name that succeeds removes those of that
// name, except one a save still running holds.

#include <QByteArrayView>
#include <QString>
#include <memory>

namespace orvista {

class ReplacingFile {
public:
    // A link is followed: the file it leads to is replaced and the link stays. Null, with
    // the reason and the system's error number, when no temporary can be made.
    static std::unique_ptr<ReplacingFile> open(const QString& path, QString& error,
                                               int& errorNumber);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False from the first failure on; the bytes written then stay out of the file.
    bool write(QByteArrayView bytes);
    // Why the last write failed; empty while none did.
    QString errorString() const { return error_; }
    // Puts the file in place; false (with the reason) when it could not be, and the earlier
    // file is then as it was.
    bool commit(QString& error);
    // Drops what was written.
    void cancel();

    // The start of the temporary names of a file name, for the cleaning after a save.
    static QString temporaryPrefix(const QString& fileName);

private:
    ReplacingFile() = default;
    // Links the file without a name to a temporary name: 0, or the system's error number.
    int nameTemporary();
    void removeTemporary();
    void removeLeftovers() const;

    QString target_;    // the file replaced, links followed
    QString prefix_;    // of the temporary names beside it
    QString temporary_; // the temporary's name; empty while it has none
    int fd_ = -1;
    int existingMode_ = -1; // the permissions of the file replaced; -1 when it is new
    int writeError_ = 0;
    QString error_;
};

} // namespace orvista
