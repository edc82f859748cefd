#include "testfile/fieldreader.h"

#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// The first of the bytes that end a bare field (comma, CR, LF), or `end`: sixteen bytes at a
// time, as fields are mostly longer than a few bytes.
const char* findStop(const char* p, const char* end) {
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(v, comma), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(static_cast<unsigned>(mask));
    }
    while (p < end && !stopTable[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// The first double quote, or `end`.
const char* findQuote(const char* p, const char* end) {
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))
            return p + std::countr_zero(static_cast<unsigned>(mask));
    }
    while (p < end && *p != '"')
        ++p;
    return p;
}
#else
const char* findStop(const char* p, const char* end) {
    while (p < end && !stopTable[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

const char* findQuote(const char* p, const char* end) {
    const void* quote = std::memchr(p, '"', static_cast<size_t>(end - p));
    return quote ? static_cast<const char*>(quote) : end;
}
#endif

// Where a field lies in the buffer, once it is known to lie there whole.
struct FieldSpan {
    const char* content; // after the leading blanks
    const char* text;    // the bytes the field holds ...
    const char* textEnd; // ... up to here
    const char* stop;    // its terminator
    const char* next;    // past the terminator
};

// Finds the bytes that matter to the field syntax by looking at each stretch as it comes.
struct StretchFinder {
    static const char* stop(const char* p, const char* end) { return findStop(p, end); }
    static const char* quote(const char* p, const char* end) { return findQuote(p, end); }
};

// The field that begins at `p`, the same steps as the reader's over plain pointers without a
// refill to allow for. False when the field or its terminator goes on past `end`, or it is
// longer than the limit (the reader's steps cut it).
template <typename Finder>
bool spanInBuffer(const char* p, const char* end, FieldSpan& span, Finder& find) {
    const char* content = p;
    while (content < end && isBlank(*content))
        ++content;
    if (content == end)
        return false;
    const char* text = content;
    const char* textEnd = nullptr;
    const char* stop = content;
    if (*content == '"') {
        ++text;
        textEnd = find.quote(text, end);
        if (textEnd == end)
            return false;
        stop = textEnd + 1;
    }
    // A closing quote is mostly followed by its terminator at once.
    if (stop == end || !stopTable[static_cast<unsigned char>(*stop)])
        stop = find.stop(stop, end);
    // A CR at the end of the buffer may be the first half of CR LF.
    if (stop == end || (*stop == '\r' && stop + 1 == end))
        return false;
    if (stop - text > fieldByteLimit)
        return false;
    if (!textEnd) {
        textEnd = stop;
        while (textEnd > text && isBlank(textEnd[-1]))
            --textEnd;
    }
    span = {content, text, textEnd, stop, stop + (*stop == '\r' && stop[1] == '\n' ? 2 : 1)};
    return true;
}

// The field found at `fieldBegin`, in a buffer whose byte `base` stands at `basePosition` of
// the file.
void setFromSpan(RawField& field, const FieldSpan& span, const char* fieldBegin, const char* base,
                 qint64 basePosition, bool keepBytes) {
    field.start = basePosition + (fieldBegin - base);
    field.contentStart = basePosition + (span.content - base);
    field.first = *span.content;
    field.quoted = *span.content == '"';
    field.endsLine = *span.stop != ',';
    field.overlong = false;
    field.bytes =
        keepBytes ? QByteArrayView(span.text, span.textEnd - span.text) : QByteArrayView();
}

// The common case of scanField, where the field and its terminator lie in the buffer
// already. False, with nothing consumed, when the field goes on past the buffer.
bool scanFieldInBuffer(InputFile& in, RawField& field, bool keepBytes) {
    FieldSpan span;
    StretchFinder find;
    if (!spanInBuffer(in.begin(), in.end(), span, find))
        return false;
    setFromSpan(field, span, in.begin(), in.begin(), in.position(), keepBytes);
    in.consume(span.next - in.begin());
    return true;
}

// One field; `field.bytes` shows its bytes when `keepBytes`. False at the end of the file.
bool scanField(InputFile& in, RawField& field, bool keepBytes) {
    if (in.atEnd())
        return false;
    if (scanFieldInBuffer(in, field, keepBytes))
        return true;
    // The field goes on past the buffer: gathered into the field's own storage on the way.
    field.storage.resize(0);
    field.bytes = {};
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
    FieldBytesKept kept(keepBytes ? &field.storage : nullptr);
    if (*in.begin() == '"') {
        field.quoted = true;
        in.consume(1);
        scanQuoted(in, kept);
        field.overlong = kept.overlong();
        // What follows the closing quote up to the terminator is not part of the text.
        FieldBytesKept nothing(nullptr);
        field.endsLine = scanToTerminator(in, nothing);
    } else {
        field.endsLine = scanToTerminator(in, kept);
        field.overlong = kept.overlong();
        qsizetype len = field.storage.size();
        while (len > 0 && isBlank(field.storage[len - 1]))
            --len;
        field.storage.truncate(len);
    }
    field.bytes = field.storage;
    return true;
}

// Fields side by side in the buffer, each taken as scanFieldInBuffer takes it.
template <typename Finder> bool scanFieldsInBuffer(InputFile& in, std::span<RawField> fields) {
    const char* const begin = in.begin();
    const char* const end = in.end();
    const char* p = begin;
    FieldSpan span;
    Finder find;
    for (RawField& field : fields) {
        if (!spanInBuffer(p, end, span, find))
            return false;
        setFromSpan(field, span, p, begin, in.position(), true);
        p = span.next;
    }
    in.consume(p - begin);
    return true;
}

#if defined(__x86_64__)
#define ORVISTA_AVX2 __attribute__((target("avx2")))

// The same searches as StretchFinder's, thirty-two bytes at a time: most question texts take
// several of its steps.
struct Avx2Finder {
    ORVISTA_AVX2 static const char* stop(const char* p, const char* end) {
        const __m256i comma = _mm256_set1_epi8(',');
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i lf = _mm256_set1_epi8('\n');
        for (; end - p >= 32; p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i hits = _mm256_or_si256(
                _mm256_cmpeq_epi8(v, comma),
                _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)));
            if (const int mask = _mm256_movemask_epi8(hits))
                return p + std::countr_zero(static_cast<unsigned>(mask));
        }
        return findStop(p, end);
    }
    ORVISTA_AVX2 static const char* quote(const char* p, const char* end) {
        const __m256i quote = _mm256_set1_epi8('"');
        for (; end - p >= 32; p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            if (const int mask = _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, quote)))
                return p + std::countr_zero(static_cast<unsigned>(mask));
        }
        return findQuote(p, end);
    }
};

[[gnu::flatten]] ORVISTA_AVX2 bool scanFieldsInBufferAvx2(InputFile& in,
                                                          std::span<RawField> fields) {
    return scanFieldsInBuffer<Avx2Finder>(in, fields);
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// A byte-order mark at the very start of the file says how it is encoded and was passed over
// when it was opened; anywhere else it is a character like any other. QString::fromUtf8
// drops one at the start of every piece it decodes, and each field is decoded on its own, so
// a field that begins with one is decoded by a decoder told to keep it.
QString decodeField(QByteArrayView bytes, InputFile& in) {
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

bool readFieldsInBuffer(InputFile& in, std::span<RawField> fields) {
    if (in.readFailed())
        return false;
#if defined(__x86_64__)
    if (haveAvx2())
        return scanFieldsInBufferAvx2(in, fields);
#endif
    return scanFieldsInBuffer<StretchFinder>(in, fields);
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
