#pragma once
// The lines of byte offsets asked for in file order, counted as the file is read a second
// time alongside the scan, so that an explanation's lines can be written as they come.

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace orvista {

// The line ends within some bytes: CR LF, LF or CR, where a CR last does not pair with what
// follows.
qint64 lineEndsIn(QByteArrayView bytes);
// Whether there is a CR or an LF in [p, end).
bool holdsLineEnd(const char* p, const char* end);

class LineCounter {
public:
    // The bytes read at a time.
    static constexpr qsizetype chunkSize = 256 * 1024;

    explicit LineCounter(const QString& path);

    // The line (1-based) of the byte at `offset`; lines end with CR LF, LF or CR, as for the
    // reader. Offsets asked for must not go back. 0 past the end of the file.
    qint64 lineOf(qint64 offset);

private:
    bool readChunk();

    QFile file_;
    std::vector<char> chunk_;
    qint64 chunkStart_ = 0; // file offset of chunk_[0]
    qint64 chunkBytes_ = 0;
    qint64 offset_ = 0;    // of the next byte to count
    qint64 line_ = 1;      // the line that byte is on
    bool afterCr_ = false; // the byte before it was a CR
};

} // namespace orvista
