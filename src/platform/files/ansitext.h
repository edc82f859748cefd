#pragma once
// The 8-bit system code page of the program's files (Windows-1251), and the choice
// between it and UTF-8 for files that test authors write on Linux.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvista {

enum class TextEncoding { Windows1251, Utf8 };

// Bytes below it are ASCII, alike in both encodings; from it on they are the code page's
// upper half, or parts of a UTF-8 sequence.
inline constexpr unsigned char firstNonAsciiByte = 0x80;

// Windows-1251 bytes to text; every byte has a character, so this never fails.
QString decodeAnsi(QByteArrayView bytes);

// Text to Windows-1251. Returns false (and leaves `out` as far as it got) when the text
// holds a character the code page lacks, so a caller never writes a silently damaged file.
bool encodeAnsi(const QString& text, QByteArray& out);

QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// Incremental check of whether a byte stream is well-formed UTF-8 holding at least one
// non-ASCII character: such a file is read as UTF-8, everything else as Windows-1251.
class Utf8Sniffer {
public:
    void feed(QByteArrayView bytes);
    // True when every byte so far formed valid UTF-8 (a sequence cut off at the end counts
    // as invalid) and at least one multi-byte character was seen.
    bool isUtf8() const { return valid_ && pending_ == 0 && sawMultiByte_; }
    bool stillValid() const { return valid_; }

private:
    // Any continuation byte of a UTF-8 sequence lies in this range.
    static constexpr unsigned char lowestContinuation = 0x80;
    static constexpr unsigned char highestContinuation = 0xBF;

    bool valid_ = true;
    bool sawMultiByte_ = false;
    int pending_ = 0; // continuation bytes still expected
    // Range of the next continuation byte, narrower after some lead bytes (overlongs,
    // surrogates, beyond U+10FFFF).
    unsigned char lowerBound_ = lowestContinuation;
    unsigned char upperBound_ = highestContinuation;
};

inline constexpr char utf8Bom[] = "\xEF\xBB\xBF";
inline constexpr qsizetype utf8BomSize = sizeof utf8Bom - 1;

} // namespace orvista
