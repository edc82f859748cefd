#include "testfile/fieldreader.h"

#include "platform/inputfile.h"
#include "platform/sequentialfiles.h"

#include <QByteArray>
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

// Consumes one field terminator at the current position: a comma, CR LF, CR or LF.
void consumeTerminator(InputFile& in) {
    if (in.available() == 0 && !in.fill())
        return;
    const char c = *in.begin();
    in.consume(1);
    if (c == '\r') {
        if (in.available() == 0)
            in.fill();
        if (in.available() > 0 && *in.begin() == '\n')
            in.consume(1);
    }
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

// Collects (when `out` is given) the bytes up to the closing quote and consumes the quote.
void scanQuoted(InputFile& in, QByteArray* out) {
    for (;;) {
        const char* p = in.begin();
        const qsizetype n = in.available();
        const void* quote = std::memchr(p, '"', static_cast<size_t>(n));
        const qsizetype len = quote ? static_cast<const char*>(quote) - p : n;
        if (out)
            out->append(p, len);
        in.consume(len);
        if (quote) {
            in.consume(1);
            return;
        }
        if (!in.fill())
            return; // never closed: the text ends with the file
    }
}

// Reads up to the field's terminator and passes over it; `out`, when given, receives what
// came before it. After a closing quote, what is read up to the terminator is dropped.
void scanUnquoted(InputFile& in, QByteArray* out) {
    for (;;) {
        const char* p = in.begin();
        const char* e = in.end();
        while (p < e && !stopTable[static_cast<unsigned char>(*p)])
            ++p;
        if (out)
            out->append(in.begin(), p - in.begin());
        in.consume(p - in.begin());
        if (p < e) {
            consumeTerminator(in);
            return;
        }
        if (!in.fill())
            return;
    }
}

// One field; `bytes` receives them when given. Returns false at the end of the file.
bool scanField(InputFile& in, QByteArray* bytes, bool& quoted) {
    quoted = false;
    if (in.atEnd())
        return false;
    if (!skipLeadingBlanks(in))
        return true; // only blanks up to the end of the file: an empty field
    if (*in.begin() == '"') {
        quoted = true;
        in.consume(1);
        scanQuoted(in, bytes);
        scanUnquoted(in, nullptr);
        return true;
    }
    scanUnquoted(in, bytes);
    return true;
}

} // namespace

std::optional<FieldValue> readField(InputFile& in) {
    QByteArray bytes;
    bool quoted = false;
    if (!scanField(in, &bytes, quoted) || in.readFailed())
        return std::nullopt;
    if (quoted)
        return FieldValue::text(in.decode(bytes));
    qsizetype len = bytes.size();
    while (len > 0 && isBlank(bytes[len - 1]))
        --len;
    if (len == 0)
        return FieldValue();
    const char* data = bytes.constData();
    if (const auto number = parseDecimal(data, data + len))
        return FieldValue::number(*number);
    return FieldValue::text(in.decode(QByteArrayView(data, len)));
}

bool skipField(InputFile& in) {
    bool quoted = false;
    return scanField(in, nullptr, quoted) && !in.readFailed();
}

std::optional<FieldValue> readField(SequentialFiles& files, int number) {
    InputFile* in = files.input(number);
    if (!in)
        return std::nullopt;
    return readField(*in);
}

} // namespace orvista
