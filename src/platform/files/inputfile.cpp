/*
 * Reads a regular file in order through a sliding window and settles how its text is decoded.
 * Opening checks the path, fills enough of the window to look for a byte order mark, and consumes
 * the mark. Callers then take the bytes between begin() and end(), consume them and call fill()
 * for more. The encoding is decided at most once, by the mark or by a separate scan that does not
 * move the window.
 */
#include "platform/files/inputfile.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvista {

namespace {

constexpr qsizetype scanChunkSize = 256 * 1024;

OpenStatus statusOf(const QFile& file) {
    const QFileInfo info(file.fileName());
    if (info.isDir())
        return OpenStatus::IsDirectory;
    // A missing file is not readable either, so this test has to precede the one for permissions.
    if (!info.exists())
        return OpenStatus::NotFound;
    if (file.error() == QFileDevice::PermissionsError || !info.isReadable())
        return OpenStatus::NoPermission;
    return OpenStatus::Failed;
}

bool hasNonAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= firstNonAsciiByte)
            return true;
    return false;
}

} // namespace

std::unique_ptr<InputFile> InputFile::open(const QString& path, OpenStatus& status,
                                           EncodingDetection detection, qsizetype bufferSize,
                                           NameUse use) {
    std::unique_ptr<InputFile> in(new InputFile(path));
    if (path.isEmpty()) {
        status = OpenStatus::NotFound;
        return nullptr;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        status = OpenStatus::IsDirectory;
        return nullptr;
    }
    if (info.exists() && !info.isFile()) {
        status = OpenStatus::Failed;
        return nullptr;
    }
    if (use == NameUse::Own) {
        QString reason;
        int error = 0;
        const int fd = SharedFolder::openRegular(path, O_RDONLY, reason, error);
        if (fd < 0 || !in->file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                      QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            status = error == ENOENT ? OpenStatus::NotFound : OpenStatus::Failed;
            return nullptr;
        }
    } else if (!in->file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        status = statusOf(in->file_);
        return nullptr;
    }
    // A small file (the question count is read for every record) needs no large buffer.
    const qsizetype wanted = std::min<qint64>(bufferSize, info.size() + 1);
    // For a 10-byte file the default gives 11 bytes: the read that finds the end still has room,
    // so fill() need not double the buffer. At least one byte is kept because doubling zero would
    // never grow.
    in->buffer_.resize(static_cast<size_t>(std::max<qsizetype>(wanted, 1)));
    while (in->available() < utf8BomSize && in->fill()) {
    }
    if (in->available() >= utf8BomSize && std::memcmp(in->begin(), utf8Bom, utf8BomSize) == 0) {
        in->consume(utf8BomSize);
        in->encoding_ = TextEncoding::Utf8;
    }
    if (detection == EncodingDetection::AtOpen)
        in->encoding();
    status = OpenStatus::Ok;
    return in;
}

// Pointers taken from begin() or end() do not survive this call, which may shift the bytes or
// reallocate the buffer. With pos_ 6 and len_ 8, the two unread bytes move to the front and
// windowStart_ grows by 6, so position() stays the same.
bool InputFile::fill() {
    if (eof_ || readFailed_)
        return false;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, static_cast<size_t>(len_ - pos_));
        len_ -= pos_;
        windowStart_ += pos_;
        pos_ = 0;
    }
    // Unread bytes fill the whole buffer here; without more room the read would ask for zero bytes
    // and its result would pass for the end of the file.
    if (len_ == static_cast<qsizetype>(buffer_.size()))
        buffer_.resize(buffer_.size() * 2);
    const qint64 got =
        file_.read(buffer_.data() + len_, static_cast<qint64>(buffer_.size()) - len_);
    if (got < 0) {
        readFailed_ = true;
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    len_ += got;
    return true;
}

void InputFile::skipToEnd() {
    // The maximum keeps position() from going backwards if the file has shrunk below it.
    windowStart_ = std::max(position(), size());
    pos_ = 0;
    len_ = 0;
    eof_ = true;
}

TextEncoding InputFile::encoding() {
    if (!encoding_)
        detectEncoding();
    return *encoding_;
}

void InputFile::detectEncoding() {
    // Read the whole file once more, from its own offsets, so the window of the sequential
    // read stays where it is; opening the name again could meet another file by then.
    Utf8Sniffer sniffer;
    const qsizetype chunkSize = std::min<qint64>(scanChunkSize, file_.size() + 1);
    std::vector<char> chunk(static_cast<size_t>(chunkSize));
    off_t at = 0;
    for (ssize_t got; sniffer.stillValid() &&
                      (got = ::pread(file_.handle(), chunk.data(), size_t(chunkSize), at)) > 0;) {
        sniffer.feed(QByteArrayView(chunk.data(), got));
        at += got;
    }
    encoding_ = sniffer.isUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

QString InputFile::decode(QByteArrayView bytes) {
    // ASCII reads the same in both encodings, so it must not trigger the scan that lazy detection
    // puts off.
    if (!hasNonAscii(bytes))
        return QString::fromLatin1(bytes);
    return decodeText(bytes, encoding());
}

} // namespace orvista
