#include "testfile/fieldreader.h"

#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>

namespace orvista {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Bytes that end an unquoted field.
constexpr std::array<bool, 256> stopTable = [] {
    std::array<bool, 256> t{};
    t[static_cast<unsigned char>(',')] = true;
    t[static_cast<unsigned char>('\r')] = true;
    t[static_cast<unsigned char>('\n')] = true;
    return t;
}();

// Consumes one field terminator at the current position: a comma, CR LF, CR or LF. True
// when it was a line end.
bool consumeTerminator(InputFile& in) {
    if (in.available() == 0 && !in.fill())
        return false;
    const char c = *in.begin();
    in.consume(1);
    if (c == '\r') {
        if (in.available() == 0)
            in.fill();
        if (in.available() > 0 && *in.begin() == '\n')
            in.consume(1);
    }
    return c != ',';
}

// Skips blanks before a field. False when the file ends first (the field is then empty).
bool skipLeadingBlanks(InputFile& in) {
    for (;;) {
        const char* p = in.begin();
        const char* e = in.end();
        while (p < e && isBlank(*p))
            ++p;
        in.consume(p - in.begin());
        if (p < e)
            return true;
        if (!in.fill())
            return false;
    }
}

// Cheaper than QByteArray::append for the short pieces of most fields.
void appendBytes(QByteArray& out, const char* p, qsizetype n) {
    if (n == 0)
        return;
    const qsizetype old = out.size();
    out.resize(old + n);
    std::memcpy(out.data() + old, p, static_cast<size_t>(n));
}

// Where a field's bytes go as they are scanned: into `out` (when given) up to
// fieldByteLimit, the rest only counted.
class FieldBytesKept {
public:
    explicit FieldBytesKept(QByteArray* out) : out_(out) {}
    void add(const char* p, qsizetype n) {
        if (out_)
            appendBytes(*out_, p, std::min(n, std::max<qsizetype>(fieldByteLimit - length_, 0)));
        length_ += n;
    }
    bool overlong() const { return length_ > fieldByteLimit; }

private:
    QByteArray* out_;
    qint64 length_ = 0;
};

// Collects the bytes up to the closing quote and consumes the quote.
void scanQuoted(InputFile& in, FieldBytesKept& kept) {
    for (;;) {
        const char* p = in.begin();
        const qsizetype n = in.available();
        const void* quote = std::memchr(p, '"', static_cast<size_t>(n));
        const qsizetype len = quote ? static_cast<const char*>(quote) - p : n;
        kept.add(p, len);
        in.consume(len);
        if (quote) {
            in.consume(1);
            return;
        }
        if (!in.fill())
            return; // never closed: the text ends with the file
    }
}

// Collects the bytes up to the field's terminator and consumes it. True when the terminator
// was a line end.
bool scanToTerminator(InputFile& in, FieldBytesKept& kept) {
    for (;;) {
        const char* p = in.begin();
        const char* e = in.end();
        while (p < e && !stopTable[static_cast<unsigned char>(*p)])
            ++p;
        kept.add(in.begin(), p - in.begin());
        in.consume(p - in.begin());
        if (p < e)
            return consumeTerminator(in);
        if (!in.fill())
            return false;
    }
}

// The common case of scanField, where the field and its terminator lie in the buffer
// already: the same steps over plain pointers, without a refill to allow for. False, with
// nothing consumed, when the field goes on past the buffer.
bool scanFieldInBuffer(InputFile& in, RawField& field, bool keepBytes) {
    const char* const begin = in.begin();
    const char* const end = in.end();
    const char* content = begin;
    while (content < end && isBlank(*content))
        ++content;
    if (content == end)
        return false;
    const char* text = content;
    const char* textEnd = nullptr;
    const char* stop = content;
    if (*content == '"') {
        ++text;
        textEnd = static_cast<const char*>(std::memchr(text, '"', static_cast<size_t>(end - text)));
        if (!textEnd)
            return false;
        stop = textEnd + 1;
    }
    while (stop < end && !stopTable[static_cast<unsigned char>(*stop)])
        ++stop;
    // A CR at the end of the buffer may be the first half of CR LF.
    if (stop == end || (*stop == '\r' && stop + 1 == end))
        return false;
    // A field longer than the limit is cut by the steps below.
    if (stop - text > fieldByteLimit)
        return false;
    if (!textEnd) {
        textEnd = stop;
        while (textEnd > text && isBlank(textEnd[-1]))
            --textEnd;
    }
    field.start = in.position();
    field.contentStart = field.start + (content - begin);
    field.first = *content;
    field.quoted = *content == '"';
    field.endsLine = *stop != ',';
    field.overlong = false;
    if (keepBytes) {
        field.bytes.resize(textEnd - text);
        std::memcpy(field.bytes.data(), text, static_cast<size_t>(textEnd - text));
    } else {
        field.bytes.resize(0);
    }
    const qsizetype terminator = *stop == '\r' && stop[1] == '\n' ? 2 : 1;
    in.consume(stop - begin + terminator);
    return true;
}

// One field; `field.bytes` receives its bytes when `keepBytes`. False at the end of the file.
bool scanField(InputFile& in, RawField& field, bool keepBytes) {
    if (in.atEnd())
        return false;
    if (scanFieldInBuffer(in, field, keepBytes))
        return true;
    field.bytes.resize(0);
    field.quoted = false;
    field.overlong = false;
    field.start = in.position();
    const bool more = skipLeadingBlanks(in);
    field.contentStart = in.position();
    field.endsLine = false;
    field.first = 0;
    if (!more)
        return true; // only blanks up to the end of the file: an empty field
    field.first = *in.begin();
    FieldBytesKept kept(keepBytes ? &field.bytes : nullptr);
    if (*in.begin() == '"') {
        field.quoted = true;
        in.consume(1);
        scanQuoted(in, kept);
        field.overlong = kept.overlong();
        // What follows the closing quote up to the terminator is not part of the text.
        FieldBytesKept nothing(nullptr);
        field.endsLine = scanToTerminator(in, nothing);
        return true;
    }
    field.endsLine = scanToTerminator(in, kept);
    field.overlong = kept.overlong();
    if (keepBytes) {
        qsizetype len = field.bytes.size();
        while (len > 0 && isBlank(field.bytes[len - 1]))
            --len;
        field.bytes.truncate(len);
    }
    return true;
}

// A byte-order mark at the very start of the file says how it is encoded and was passed over
// when it was opened; anywhere else it is a character like any other. QString::fromUtf8
// drops one at the start of every piece it decodes, and each field is decoded on its own, so
// a field that begins with one is decoded by a decoder told to keep it.
QString decodeField(const QByteArray& bytes, InputFile& in) {
    if (bytes.startsWith(utf8Bom) && in.encoding() == TextEncoding::Utf8) {
        QStringDecoder keepingMarks(QStringConverter::Encoding::Utf8,
                                    QStringConverter::Flag::ConvertInitialBom);
        return keepingMarks.decode(bytes);
    }
    return in.decode(bytes);
}

} // namespace

bool readRawField(InputFile& in, RawField& field, FieldBytes bytes) {
    return scanField(in, field, bytes == FieldBytes::Kept) && !in.readFailed();
}

FieldValue valueOf(const RawField& field, InputFile& in) {
    if (field.quoted)
        return FieldValue::text(decodeField(field.bytes, in));
    if (field.bytes.isEmpty())
        return FieldValue();
    const char* data = field.bytes.constData();
    if (const auto number = parseDecimal(data, data + field.bytes.size()))
        return FieldValue::number(*number);
    return FieldValue::text(decodeField(field.bytes, in));
}

std::optional<FieldValue> readField(InputFile& in) {
    RawField field;
    if (!readRawField(in, field))
        return std::nullopt;
    return valueOf(field, in);
}

bool skipField(InputFile& in) {
    RawField field;
    return scanField(in, field, false) && !in.readFailed();
}

std::optional<FieldValue> readField(SequentialFiles& files, int number) {
    InputFile* in = files.input(number);
    if (!in)
        return std::nullopt;
    return readField(*in);
}

} // namespace orvista
