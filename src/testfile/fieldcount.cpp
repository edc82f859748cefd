#include "testfile/fieldcount.h"

#include "platform/files/inputfile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVISTA_X86_KERNELS 1
#endif

namespace orvista {

namespace {

// The file is taken in blocks of 64 bytes, with one bit per byte for each class of byte the
// field syntax cares about.
using Bits = std::uint64_t;
constexpr int blockSize = 64;
constexpr Bits allBits = ~Bits{0};

struct BlockMasks {
    Bits stop = 0;     // comma, CR, LF
    Bits quote = 0;    // double quote
    Bits nonBlank = 0; // neither blank nor tab
    Bits cr = 0;
    Bits lf = 0;
};

BlockMasks masksStepwise(const char* block) {
    BlockMasks m;
    Bits blanks = 0;
    for (int i = 0; i < blockSize; ++i) {
        const Bits bit = Bits{1} << i;
        switch (block[i]) {
        case ',':
            m.stop |= bit;
            break;
        case '\r':
            m.stop |= bit;
            m.cr |= bit;
            break;
        case '\n':
            m.stop |= bit;
            m.lf |= bit;
            break;
        case '"':
            m.quote |= bit;
            break;
        case ' ':
        case '\t':
            blanks |= bit;
            break;
        default:
            break;
        }
    }
    m.nonBlank = ~blanks;
    return m;
}

Bits prefixXorShifts(Bits x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

#if ORVISTA_X86_KERNELS

Bits bitsOf16(__m128i bytes, char c) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    return static_cast<std::uint16_t>(mask);
}

BlockMasks masksSse2(const char* block) {
    BlockMasks m;
    Bits comma = 0;
    Bits blanks = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
        const int shift = 16 * k;
        comma |= bitsOf16(v, ',') << shift;
        m.cr |= bitsOf16(v, '\r') << shift;
        m.lf |= bitsOf16(v, '\n') << shift;
        m.quote |= bitsOf16(v, '"') << shift;
        blanks |= (bitsOf16(v, ' ') | bitsOf16(v, '\t')) << shift;
    }
    m.stop = comma | m.cr | m.lf;
    m.nonBlank = ~blanks;
    return m;
}

#define ORVISTA_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt,pclmul")))

ORVISTA_AVX2 Bits bitsOf64(__m256i lowMatches, __m256i highMatches) {
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(lowMatches));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(highMatches));
    return Bits{low} | Bits{high} << 32;
}

ORVISTA_AVX2 __m256i equal(__m256i bytes, char c) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

ORVISTA_AVX2 BlockMasks masksAvx2(const char* block) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    const __m256i crLow = equal(low, '\r');
    const __m256i crHigh = equal(high, '\r');
    const __m256i lfLow = equal(low, '\n');
    const __m256i lfHigh = equal(high, '\n');
    BlockMasks m;
    m.cr = bitsOf64(crLow, crHigh);
    m.lf = bitsOf64(lfLow, lfHigh);
    m.stop = bitsOf64(_mm256_or_si256(equal(low, ','), _mm256_or_si256(crLow, lfLow)),
                      _mm256_or_si256(equal(high, ','), _mm256_or_si256(crHigh, lfHigh)));
    m.quote = bitsOf64(equal(low, '"'), equal(high, '"'));
    m.nonBlank = ~bitsOf64(_mm256_or_si256(equal(low, ' '), equal(low, '\t')),
                           _mm256_or_si256(equal(high, ' '), equal(high, '\t')));
    return m;
}

// A carry-less multiplication by all ones is the running XOR of the bits.
ORVISTA_AVX2 Bits prefixXorClmul(Bits x) {
    const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)),
                                                 _mm_set1_epi8(static_cast<char>(0xFF)), 0);
    return static_cast<Bits>(_mm_cvtsi128_si64(product));
}

#endif

// Where the count stands between two bytes, in the steps of the field reader.
enum class CountState { FieldStart, Blanks, Quoted, ToStop, AfterCr };

// Counts the fields that start in the first n bytes of a block, following the reader's steps
// from one terminator to the next. Written as jumps rather than a loop over a state switch:
// the state matters only where a block ends.
qint64 countStepwise(const BlockMasks& m, int n, CountState& state) {
    qint64 fields = 0;
    int i = 0;
    Bits rest = 0;
    const auto from = [](int pos) { return pos < blockSize ? allBits << pos : 0; };
    const auto has = [](Bits mask, int pos) { return ((mask >> pos) & 1) != 0; };

    switch (state) {
    case CountState::FieldStart:
        goto fieldStart;
    case CountState::Blanks:
        goto blanks;
    case CountState::Quoted:
        goto quoted;
    case CountState::ToStop:
        goto toStop;
    case CountState::AfterCr:
        goto afterCr;
    }

fieldStart:
    if (i >= n) {
        state = CountState::FieldStart;
        return fields;
    }
    ++fields;
blanks:
    rest = m.nonBlank & from(i);
    if (rest == 0) {
        state = CountState::Blanks;
        return fields;
    }
    i = std::countr_zero(rest);
    if (!has(m.quote, i))
        goto toStop;
    ++i;
quoted:
    rest = m.quote & from(i);
    if (rest == 0) {
        state = CountState::Quoted;
        return fields;
    }
    i = std::countr_zero(rest) + 1;
toStop:
    rest = m.stop & from(i);
    if (rest == 0) {
        state = CountState::ToStop;
        return fields;
    }
    i = std::countr_zero(rest);
    if (!has(m.cr, i++))
        goto fieldStart;
afterCr:
    if (i >= n) {
        state = CountState::AfterCr;
        return fields;
    }
    if (has(m.lf, i))
        ++i;
    goto fieldStart;
}

// The same state as carried from one block to the next by the bit-parallel count, each a
// bit (0 or 1) so that it enters the block's masks directly.
struct BlockCarry {
    Bits inside = 0;            // within a quoted text
    Bits afterTerminator = 1;   // the byte before ended a field, as at the start of the file
    Bits afterCrTerminator = 0; // ... and was a CR, so an LF next belongs to it
    Bits inLeadingBlanks = 0;   // in the blanks that begin a field
};

CountState stateOf(const BlockCarry& c) {
    if (c.inside)
        return CountState::Quoted;
    if (c.afterTerminator)
        return c.afterCrTerminator ? CountState::AfterCr : CountState::FieldStart;
    return c.inLeadingBlanks ? CountState::Blanks : CountState::ToStop;
}

BlockCarry carryOf(CountState state) {
    BlockCarry c;
    c.inside = state == CountState::Quoted;
    c.afterTerminator = state == CountState::FieldStart || state == CountState::AfterCr;
    c.afterCrTerminator = state == CountState::AfterCr;
    c.inLeadingBlanks = state == CountState::Blanks;
    return c;
}

// In files as authors write them every quote either opens a text at the start of a field or
// closes one, so the quoted texts are the stretches from each odd quote to the next even one
// and a block is counted without stepping through it. That holds exactly when every opening
// quote stands first in its field after the blanks; a block where one does not (a quote in a
// bare field or after a closing quote) is left to countStepwise. Counts the bytes among the
// `valid` ones that start a field.
template <typename Kernel>
bool countWellFormed(const BlockMasks& m, Bits valid, BlockCarry& carry, qint64& fields) {
    const Bits inside = Kernel::prefixXor(m.quote) ^ (Bits{0} - carry.inside);
    const Bits terminators = m.stop & ~inside;
    const Bits crTerminators = terminators & m.cr;
    const Bits pairedLf = m.lf & ((crTerminators << 1) | carry.afterCrTerminator);
    const Bits starts = ((terminators << 1) | carry.afterTerminator) & ~pairedLf;
    // Adding a start to the mask of blanks carries through the run of blanks it begins and
    // lands on the byte that ends the run: the first byte of the field's content.
    const Bits blanks = ~m.nonBlank;
    Bits sum = 0;
    bool carryOut = __builtin_add_overflow(starts & blanks, blanks, &sum);
    carryOut |= __builtin_add_overflow(sum, carry.inLeadingBlanks, &sum);
    const Bits contentStarts = (starts | sum) & m.nonBlank;
    const Bits opening = m.quote & inside;
    if ((opening & ~contentStarts & valid) != 0)
        return false;
    fields += std::popcount(starts & valid);
    carry.inside = inside >> 63;
    carry.afterTerminator = terminators >> 63;
    carry.afterCrTerminator = crTerminators >> 63;
    carry.inLeadingBlanks = carryOut;
    return true;
}

template <typename Kernel>
void countBlock(const char* block, int n, Bits valid, BlockCarry& carry, qint64& fields) {
    const BlockMasks masks = Kernel::masks(block);
    if (Kernel::bitParallel && countWellFormed<Kernel>(masks, valid, carry, fields))
        return;
    CountState state = stateOf(carry);
    fields += countStepwise(masks, n, state);
    carry = carryOf(state);
}

template <typename Kernel> qint64 countWith(InputFile& in) {
    qint64 fields = 0;
    BlockCarry carry;
    for (;;) {
        // Whole blocks up to the end of the file, so that what a block leaves in `carry` is
        // the state after its last byte.
        while (in.available() < blockSize && in.fill()) {
        }
        const qsizetype available = in.available();
        if (available == 0)
            break;
        if (available >= blockSize) {
            const char* const first = in.begin();
            const char* const last = first + available / blockSize * blockSize;
            for (const char* p = first; p < last; p += blockSize)
                countBlock<Kernel>(p, blockSize, allBits, carry, fields);
            in.consume(last - first);
            continue;
        }
        // The end of the file: pad to a block with a byte of no meaning to the syntax.
        const int n = static_cast<int>(available);
        char tail[blockSize];
        std::memcpy(tail, in.begin(), static_cast<size_t>(n));
        std::memset(tail + n, 'x', static_cast<size_t>(blockSize - n));
        countBlock<Kernel>(tail, n, (Bits{1} << n) - 1, carry, fields);
        in.consume(n);
    }
    return fields;
}

struct StepwiseKernel {
    static constexpr bool bitParallel = false;
    static BlockMasks masks(const char* block) { return masksStepwise(block); }
    static Bits prefixXor(Bits x) { return prefixXorShifts(x); }
};

struct PortableKernel {
    static constexpr bool bitParallel = true;
#if ORVISTA_X86_KERNELS
    static BlockMasks masks(const char* block) {
        return masksSse2(block);
    }
#else
    static BlockMasks masks(const char* block) {
        return masksStepwise(block);
    }
#endif
    static Bits prefixXor(Bits x) {
        return prefixXorShifts(x);
    }
};

// Flattened, so that the steps of the count are compiled for the kernel's instructions.
[[gnu::flatten]] qint64 countPortable(InputFile& in) {
    return countWith<PortableKernel>(in);
}

#if ORVISTA_X86_KERNELS

struct Avx2Kernel {
    static constexpr bool bitParallel = true;
    ORVISTA_AVX2 static BlockMasks masks(const char* block) { return masksAvx2(block); }
    ORVISTA_AVX2 static Bits prefixXor(Bits x) { return prefixXorClmul(x); }
};

[[gnu::flatten]] ORVISTA_AVX2 qint64 countAvx2(InputFile& in) {
    return countWith<Avx2Kernel>(in);
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("pclmul");
    return have;
}

#endif

} // namespace

qint64 countFields(InputFile& in, CountKernel kernel) {
    switch (kernel) {
    case CountKernel::Stepwise:
        return countWith<StepwiseKernel>(in);
    case CountKernel::Portable:
        return countPortable(in);
    case CountKernel::Best:
        break;
    }
#if ORVISTA_X86_KERNELS
    if (haveAvx2())
        return countAvx2(in);
#endif
    return countPortable(in);
}

} // namespace orvista
