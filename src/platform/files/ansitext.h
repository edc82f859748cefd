#pragma once
// The 8-bit system code page of the program's files (Windows-1251), and the choice
// between it and UTF-8 for files that test authors write on Linux.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvista {

enum class TextEncoding { Windows1251, Utf8 };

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
    bool valid_ = true;
    bool sawMultiByte_ = false;
    int pending_ = 0;                 // continuation bytes still expected
    unsigned char lowerBound_ = 0x80; // range of the next continuation byte (overlongs, surrogates)
    unsigned char upperBound_ = 0xBF;
};

inline constexpr char utf8Bom[] = "\xEF\xBB\xBF";

} // namespace orvista
