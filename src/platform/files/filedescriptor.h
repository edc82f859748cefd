#pragma once
// A system file descriptor, closed when it goes, and writing a whole buffer to one: the
// pieces of the program that need what Qt's files do not give (locks held across
// processes, files without a name) work on descriptors.

#include <QByteArrayView>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orvista {

// The mode a file is made with: readable and writable by all as far as the umask lets it,
// or by its owner alone, for a file that is to take another file's mode later.
inline constexpr mode_t modeUnderUmask = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
inline constexpr mode_t ownerOnlyMode = S_IRUSR | S_IWUSR;
// The bits of a file's mode that say who may do what with it; the rest tell its type.
inline constexpr mode_t permissionBits = S_ISUID | S_ISGID | S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_); // gives up every lock this process holds on the file, too
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// Writes every byte, or fails with the system's error number in `error`. A nearly full
// disk takes part of the bytes; the next write then tells why not the rest.
inline bool writeAll(int fd, QByteArrayView bytes, int& error) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace orvista
