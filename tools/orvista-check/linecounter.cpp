#include "linecounter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvista {

namespace {

struct LineEnds {
    qint64 count = 0;
    bool endsWithCr = false;
};

// The line ends in [p, end): every CR, and every LF but one that follows a CR (the second
// half of CR LF); `afterCr` says whether the byte before p was a CR.
LineEnds countLineEnds(const char* p, const char* end, bool afterCr) {
    LineEnds out;
    if (p == end) {
        out.endsWithCr = afterCr;
        return out;
    }
    out.endsWithCr = end[-1] == '\r';
    if (afterCr && *p == '\n')
        ++p; // the second half of the CR LF before
#if defined(__x86_64__)
    // Sixteen bytes at a time, with a look at the byte after each for an LF after a CR: such
    // a pair is one line end, taken off here, and its LF is counted as an LF where it stands.
    for (; end - p > 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const auto cr =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const auto lf =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        const auto lfNext =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, _mm_set1_epi8('\n'))));
        // Line ends are far apart: most blocks hold none, and the rest one or two.
        for (unsigned ends = cr | lf; ends != 0; ends &= ends - 1)
            ++out.count;
        for (unsigned pairs = cr & lfNext; pairs != 0; pairs &= pairs - 1)
            --out.count;
    }
#endif
    // An LF first here that follows a CR was paired already, by the steps above.
    bool previousCr = false;
    for (; p < end; ++p) {
        out.count += *p == '\r' || (*p == '\n' && !previousCr);
        previousCr = *p == '\r';
    }
    return out;
}

// Whether one of eight bytes is CR or LF: a byte is zero after the XOR with its pattern
// exactly where it matched.
bool wordHoldsLineEnd(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
    return hasZero(word ^ (ones * '\r')) || hasZero(word ^ (ones * '\n'));
}

std::uint64_t wordAt(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool holdsLineEndAvx2(const char* p, const char* end) {
    for (; end - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
                                             _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')));
        if (_mm256_movemask_epi8(ends) != 0)
            return true;
    }
    for (; p < end; ++p)
        if (*p == '\r' || *p == '\n')
            return true;
    return false;
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

} // namespace

// Whether there is a CR or an LF among the bytes: in most texts there is none.
bool holdsLineEnd(const char* p, const char* end) {
#if defined(__x86_64__)
    constexpr qsizetype avx2Worth = 64;
    if (end - p >= avx2Worth && haveAvx2())
        return holdsLineEndAvx2(p, end);
#endif
    constexpr qsizetype word = sizeof(std::uint64_t);
    // A short text, as most captions are, in two words that may overlap.
    if (end - p >= word && end - p <= 2 * word)
        return wordHoldsLineEnd(wordAt(p)) || wordHoldsLineEnd(wordAt(end - word));
#if defined(__x86_64__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        if (_mm_movemask_epi8(ends) != 0)
            return true;
    }
#endif
    for (; p < end; ++p)
        if (*p == '\r' || *p == '\n')
            return true;
    return false;
}

qint64 lineEndsIn(QByteArrayView bytes) {
    const char* const end = bytes.data() + bytes.size();
    if (!holdsLineEnd(bytes.data(), end))
        return 0;
    return countLineEnds(bytes.data(), end, false).count;
}

LineCounter::LineCounter(const QString& path) : file_(path), chunk_(chunkSize) {
    file_.open(QIODevice::ReadOnly);
}

bool LineCounter::readChunk() {
    chunkStart_ += chunkBytes_;
    chunkBytes_ = file_.isOpen() ? file_.read(chunk_.data(), chunkSize) : -1;
    if (chunkBytes_ <= 0) {
        chunkBytes_ = 0;
        return false;
    }
    return true;
}

qint64 LineCounter::lineOf(qint64 offset) {
    while (offset_ < offset) {
        if (offset_ == chunkStart_ + chunkBytes_ && !readChunk())
            return 0;
        const char* from = chunk_.data() + (offset_ - chunkStart_);
        const qint64 upTo = std::min(offset, chunkStart_ + chunkBytes_);
        const LineEnds ends = countLineEnds(from, chunk_.data() + (upTo - chunkStart_), afterCr_);
        line_ += ends.count;
        afterCr_ = ends.endsWithCr;
        offset_ = upTo;
    }
    if (offset_ == chunkStart_ + chunkBytes_ && !readChunk())
        return 0;
    return line_;
}

} // namespace orvista
