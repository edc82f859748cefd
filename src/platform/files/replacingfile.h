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
//
// Names are taken through SharedFolder's rules: a name the user gives follows its links only
// where that is safe, the program's own name replaces a link that stands under it.

#include "platform/files/sharedfolder.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace orvista {

class ReplacingFile {
public:
    // A link followed leads to the file replaced, and the link stays. Null, with the reason
    // and the system's error number, when no temporary can be made or the name may not be
    // written.
    static std::unique_ptr<ReplacingFile> open(const QString& path, NameUse use, Placing placing,
                                               QString& error, int& errorNumber);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False from the first failure on; the bytes written then stay out of the file.
    bool write(QByteArrayView bytes);
    // Why the last write failed; empty while none did.
    QString errorString() const { return error_; }
    // Gives a new file these permission bits beyond what the umask leaves it.
    void addPermissions(mode_t bits) { addedPermissions_ = bits; }
    // Puts the file in place; false (with the reason) when it could not be, and the earlier
    // file is then as it was.
    bool commit(QString& error);
    // After a failed commit of a file placed only if its name is free: another file had it.
    bool nameTaken() const { return nameTaken_; }
    // Drops what was written.
    void cancel();

    // Which file was put in place: told apart from any later one of the name, even one with
    // the same bytes, by its inode and the time of its last change.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    // The file committed last; also the identity of a file found under a name (none: size -1).
    Identity placed() const { return placed_; }
    static Identity identityOf(const QString& path);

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
    mode_t addedPermissions_ = 0;
    Placing placing_ = Placing::Replace;
    int writeError_ = 0;
    bool nameTaken_ = false;
    Identity placed_;
    QString error_;
};

} // namespace orvista
