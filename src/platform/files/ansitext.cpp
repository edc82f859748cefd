/*
 * Converts between text and Windows-1251 and tells whether a byte stream is well-formed UTF-8.
 * Decoding indexes a shared table built on first use, while encoding goes through Qt's converter
 * on each call. The sniffer is a state machine whose state lasts between calls, so a file may be
 * fed to it in chunks cut at any byte.
 */
#include "platform/files/ansitext.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace orvista {

namespace {

constexpr int upperHalfSize = 0x100 - firstNonAsciiByte;
using UpperHalf = std::array<char16_t, upperHalfSize>;

// The upper half of the code page, built once from the system converter so that decoding
// a field costs a table look-up per byte rather than a converter per call.
const UpperHalf& upperHalf() {
    static const UpperHalf table = [] {
        UpperHalf t{};
        QStringDecoder decoder("windows-1251");
        for (int i = 0; i < upperHalfSize; ++i) {
            const char byte = static_cast<char>(firstNonAsciiByte + i);
            // Where Qt lacks the converter, each byte stands for the code point of the same
            // number, so 0xE0 becomes U+00E0.
            const QString ch = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1))
                                                 : QString(QChar(firstNonAsciiByte + i));
            t[i] = ch.isEmpty() ? u'\uFFFD' : ch.at(0).unicode();
        }
        return t;
    }();
    return table;
}

} // namespace

QString decodeAnsi(QByteArrayView bytes) {
    const auto& table = upperHalf();
    // One byte gives exactly one QChar, so the loop fills all of the uninitialized text.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = b < firstNonAsciiByte ? QChar(b) : QChar(table[b - firstNonAsciiByte]);
    }
    return text;
}

bool encodeAnsi(const QString& text, QByteArray& out) {
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid()) {
        // `out` is filled on failure too, so only the return value tells whether the text
        // survived.
        out = text.toLatin1();
        return false;
    }
    out = encoder.encode(text);
    return !encoder.hasError();
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    return decodeAnsi(bytes);
}

void Utf8Sniffer::feed(QByteArrayView bytes) {
    for (char ch : bytes) {
        if (!valid_)
            return;
        const auto b = static_cast<unsigned char>(ch);
        if (pending_ > 0) {
            // The Windows-1251 bytes CF F0 fail here: CF expects one continuation byte, and F0 is
            // above BF.
            if (b < lowerBound_ || b > upperBound_) {
                valid_ = false;
                return;
            }
            // Only the first continuation byte can have a narrowed range; the full one must be
            // back before the next byte is checked.
            lowerBound_ = lowestContinuation;
            upperBound_ = highestContinuation;
            --pending_;
            continue;
        }
        if (b < firstNonAsciiByte)
            continue;
        sawMultiByte_ = true;
        // The lead bytes and what may follow them, as the Unicode standard's table of
        // well-formed UTF-8 byte sequences gives them.
        if (b >= 0xC2 && b <= 0xDF) {
            pending_ = 1;
        } else if (b == 0xE0) {
            pending_ = 2;
            lowerBound_ = 0xA0;
        } else if (b == 0xED) {
            pending_ = 2;
            upperBound_ = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            pending_ = 2;
        } else if (b == 0xF0) {
            pending_ = 3;
            lowerBound_ = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            pending_ = 3;
        } else if (b == 0xF4) {
            pending_ = 3;
            // F4 90 would start U+110000, past the last code point.
            upperBound_ = 0x8F;
        } else {
            valid_ = false;
        }
    }
}

} // namespace orvista
