#pragma once
// A file opened for sequential input: a byte window over a buffered read, and the choice of
// how its text is decoded. The field syntax itself lives with the test-file reader.

#include "platform/files/ansitext.h"
#include "platform/files/openstatus.h"
#include "platform/files/sharedfolder.h"

#include <QFile>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvista {

enum class EncodingDetection {
    AtOpen, // scan the file when it is opened (a test about to be taken)
    Lazy    // scan only when a non-ASCII field is first decoded (counting needs no text)
};

class InputFile {
public:
    static constexpr qsizetype defaultBufferSize = 256 * 1024;

    // Only regular files open: a pipe or a device may block the open or never end. A small
    // buffer size is for tests of reads that straddle refills. The program's own name is
    // never read through a link.
    static std::unique_ptr<InputFile> open(const QString& path, OpenStatus& status,
                                           EncodingDetection detection,
                                           qsizetype bufferSize = defaultBufferSize,
                                           NameUse use = NameUse::Given);

    const char* begin() const { return buffer_.data() + pos_; }
    const char* end() const { return buffer_.data() + len_; }
    qsizetype available() const { return len_ - pos_; }
    void consume(qsizetype n) { pos_ += n; }
    // Offset from the start of the file of the next byte to be read.
    qint64 position() const { return windowStart_ + pos_; }

    // Makes more bytes available; false at the end of the file or on a read error.
    bool fill();
    // True when no byte of the file is left to read.
    bool atEnd() { return available() == 0 && !fill(); }
    bool readFailed() const { return readFailed_; }

    // For one pass over the rest of a large file in several parts at once: the descriptor to
    // read it with pread(), which leaves the sequential read where it is, and the size of the
    // file now. skipToEnd() then leaves the file at its end, as if every byte had been read.
    int descriptor() const { return file_.handle(); }
    qint64 size() const { return file_.size(); }
    void skipToEnd();

    TextEncoding encoding();
    QString decode(QByteArrayView bytes);

private:
    explicit InputFile(const QString& path) : file_(path) {}
    void detectEncoding();

    QFile file_;
    std::vector<char> buffer_;
    qint64 windowStart_ = 0; // file offset of buffer_[0]
    qsizetype pos_ = 0;
    qsizetype len_ = 0;
    bool readFailed_ = false;
    bool eof_ = false;
    std::optional<TextEncoding> encoding_;
};

} // namespace orvista
