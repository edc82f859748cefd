#include "testfile/fieldcount.h"

#include "platform/files/inputfile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A large file is counted in parts at once, one to a core up to maxParts, none smaller than
// minPartBytes: on a file of hundreds of megabytes the count then takes no longer than reading
// it once. Each part is read in blocks of partReadBytes, which stay in the core's own cache.
constexpr qint64 minPartBytes = 8 << 20;
constexpr qint64 maxParts = 4;
constexpr qsizetype partReadBytes = 256 * 1024;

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
void countMasks(const BlockMasks& masks, int n, Bits valid, BlockCarry& carry, qint64& fields) {
    if (Kernel::bitParallel && countWellFormed<Kernel>(masks, valid, carry, fields))
        return;
    CountState state = stateOf(carry);
    fields += countStepwise(masks, n, state);
    carry = carryOf(state);
}

// The end of the file, fewer than a block's bytes: padded to a block with a byte of no meaning
// to the syntax.
struct PaddedTail {
    PaddedTail(const char* bytes, int count) : n(count), valid((Bits{1} << count) - 1) {
        std::memcpy(block, bytes, static_cast<size_t>(n));
        std::memset(block + n, 'x', static_cast<size_t>(blockSize - n));
    }
    char block[blockSize];
    int n;
    Bits valid;
};

// Counts a run of bytes block by block from a known state.
template <typename Kernel> struct Scan {
    BlockCarry carry;
    qint64 fields = 0;

    // Whole blocks, so that what a block leaves in `carry` is the state after its last byte.
    void blocks(const char* bytes, qsizetype count) {
        for (const char* p = bytes; p < bytes + count; p += blockSize)
            countMasks<Kernel>(Kernel::masks(p), blockSize, allBits, carry, fields);
    }
    void end(const char* bytes, int count) {
        const PaddedTail tail(bytes, count);
        countMasks<Kernel>(Kernel::masks(tail.block), tail.n, tail.valid, carry, fields);
    }
};

template <typename Kernel> qint64 countWith(InputFile& in) {
    Scan<Kernel> scan;
    for (;;) {
        while (in.available() < blockSize && in.fill()) {
        }
        const qsizetype available = in.available();
        if (available == 0)
            break;
        if (available >= blockSize) {
            const qsizetype whole = available / blockSize * blockSize;
            scan.blocks(in.begin(), whole);
            in.consume(whole);
            continue;
        }
        scan.end(in.begin(), static_cast<int>(available));
        in.consume(available);
    }
    return scan.fields;
}

// A part of the file after the first, counted before the state it begins in is known: from
// every state at once, the blocks' masks taken once for all. Counts that come to the same
// state go on as one, which in files that are tests happens within a field or two, so that
// the rest of the part costs no more than a count from a known state.
template <typename Kernel> class PartScan {
public:
    PartScan() {
        for (int s = 0; s < stateCount; ++s) {
            branches_[s].carry = carryOf(static_cast<CountState>(s));
            follows_[s] = s;
        }
        live_ = stateCount;
    }

    void blocks(const char* bytes, qsizetype count) {
        const char* p = bytes;
        const char* const end = bytes + count;
        for (; p < end && live_ > 1; p += blockSize) {
            const BlockMasks masks = Kernel::masks(p);
            for (int b = 0; b < live_; ++b)
                countMasks<Kernel>(masks, blockSize, allBits, branches_[b].carry,
                                   branches_[b].fields);
            mergeAlike();
        }
        if (p < end) {
            Scan<Kernel> rest{branches_[0].carry, branches_[0].fields};
            rest.blocks(p, end - p);
            branches_[0] = {rest.carry, rest.fields};
        }
    }

    void end(const char* bytes, int count) {
        const PaddedTail tail(bytes, count);
        const BlockMasks masks = Kernel::masks(tail.block);
        for (int b = 0; b < live_; ++b)
            countMasks<Kernel>(masks, tail.n, tail.valid, branches_[b].carry, branches_[b].fields);
    }

    // The part's fields and the state it ends in, had it begun in `state`.
    qint64 fieldsFrom(CountState state) const {
        const int s = static_cast<int>(state);
        return branches_[follows_[s]].fields + offsets_[s];
    }
    CountState endFrom(CountState state) const {
        return stateOf(branches_[follows_[static_cast<int>(state)]].carry);
    }

private:
    static constexpr int stateCount = 5; // the CountState values

    struct Branch {
        BlockCarry carry;
        qint64 fields = 0;
    };

    static bool same(const BlockCarry& a, const BlockCarry& b) {
        return a.inside == b.inside && a.afterTerminator == b.afterTerminator &&
               a.afterCrTerminator == b.afterCrTerminator && a.inLeadingBlanks == b.inLeadingBlanks;
    }

    // Live branches stay first; a branch that comes to the state of one before it is folded
    // into that one, the states it counts for keeping their own fields so far.
    void mergeAlike() {
        for (int b = live_ - 1; b > 0; --b) {
            for (int into = 0; into < b; ++into) {
                if (!same(branches_[b].carry, branches_[into].carry))
                    continue;
                fold(b, into);
                break;
            }
        }
    }

    void fold(int from, int into) {
        const int last = live_ - 1;
        for (int s = 0; s < stateCount; ++s) {
            if (follows_[s] == from) {
                offsets_[s] += branches_[from].fields - branches_[into].fields;
                follows_[s] = into;
            } else if (follows_[s] == last) {
                follows_[s] = from;
            }
        }
        branches_[from] = branches_[last];
        --live_;
    }

    std::array<Branch, stateCount> branches_{};
    std::array<int, stateCount> follows_{};
    std::array<qint64, stateCount> offsets_{};
    int live_ = 0;
};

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

// A part of the file, read with pread() in large blocks and handed to a scan in whole blocks;
// the last part hands on the end of the file as well.
struct Range {
    int descriptor;
    qint64 from;
    qint64 to;
    bool toEnd;
};

template <typename Scanner> bool scanRange(const Range& range, Scanner& scan) {
    std::vector<char> buffer(static_cast<size_t>(partReadBytes));
    qsizetype held = 0;
    for (qint64 at = range.from; at < range.to;) {
        const qint64 wanted = std::min<qint64>(partReadBytes - held, range.to - at);
        const ssize_t got = ::pread(range.descriptor, buffer.data() + held,
                                    static_cast<size_t>(wanted), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // a read error, or the file cut short since its size was taken
        at += got;
        held += got;
        const qsizetype whole = held / blockSize * blockSize;
        scan.blocks(buffer.data(), whole);
        held -= whole;
        std::memmove(buffer.data(), buffer.data() + whole, static_cast<size_t>(held));
    }
    if (held > 0) {
        if (!range.toEnd)
            return false; // parts before the last are whole blocks
        scan.end(buffer.data(), static_cast<int>(held));
    }
    return true;
}

template <typename Kernel> struct Parts {
    using FirstScan = bool (*)(const Range&, Scan<Kernel>&);
    using LaterScan = bool (*)(const Range&, PartScan<Kernel>&);
};

// The count in `parts` parts at once, the first on this thread: each part is counted from
// every state it may begin in, and the states are followed from the first part on. Nothing
// when a part cannot be read: the file is then counted as it is read, read errors and all.
template <typename Kernel>
std::optional<qint64> countInParts(InputFile& in, int parts,
                                   typename Parts<Kernel>::FirstScan scanFirst,
                                   typename Parts<Kernel>::LaterScan scanLater) {
    const qint64 from = in.position();
    const qint64 size = in.size();
    if (in.descriptor() < 0 || size <= from)
        return std::nullopt;
    const qint64 blocks = (size - from) / blockSize;
    std::vector<Range> ranges;
    for (int k = 0; k < parts; ++k) {
        const qint64 begin = from + blockSize * (blocks * k / parts);
        const qint64 end = k + 1 == parts ? size : from + blockSize * (blocks * (k + 1) / parts);
        ranges.push_back({in.descriptor(), begin, end, k + 1 == parts});
    }

    Scan<Kernel> first;
    std::vector<PartScan<Kernel>> later(static_cast<size_t>(parts - 1));
    std::vector<char> read(static_cast<size_t>(parts), 0); // one flag per thread
    std::vector<std::thread> threads;
    for (int k = 1; k < parts; ++k) {
        const auto work = [&, k] { read[k] = scanLater(ranges[k], later[k - 1]); };
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            work(); // no thread to be had: the part is counted here
        }
    }
    read[0] = scanFirst(ranges[0], first);
    for (std::thread& thread : threads)
        thread.join();
    if (std::find(read.begin(), read.end(), 0) != read.end())
        return std::nullopt;

    qint64 fields = first.fields;
    CountState state = stateOf(first.carry);
    for (const PartScan<Kernel>& part : later) {
        fields += part.fieldsFrom(state);
        state = part.endFrom(state);
    }
    in.skipToEnd();
    return fields;
}

int partsFor(qint64 bytes) {
    const qint64 bySize = bytes / minPartBytes;
    const qint64 byCores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp<qint64>(std::min(bySize, byCores), 1, maxParts));
}

template <typename Kernel>
qint64 countWith(InputFile& in, int parts, typename Parts<Kernel>::FirstScan scanFirst,
                 typename Parts<Kernel>::LaterScan scanLater, qint64 (*sequential)(InputFile&)) {
    if (parts == 0)
        parts = partsFor(in.size() - in.position());
    if (parts > 1) {
        if (const std::optional<qint64> fields =
                countInParts<Kernel>(in, parts, scanFirst, scanLater))
            return *fields;
    }
    return sequential(in);
}

// Flattened, so that the steps of the count are compiled for the kernel's instructions.
[[gnu::flatten]] qint64 countPortable(InputFile& in) {
    return countWith<PortableKernel>(in);
}
[[gnu::flatten]] bool scanPortable(const Range& range, Scan<PortableKernel>& scan) {
    return scanRange(range, scan);
}
[[gnu::flatten]] bool scanPortable(const Range& range, PartScan<PortableKernel>& scan) {
    return scanRange(range, scan);
}

bool scanStepwise(const Range& range, Scan<StepwiseKernel>& scan) {
    return scanRange(range, scan);
}
bool scanStepwise(const Range& range, PartScan<StepwiseKernel>& scan) {
    return scanRange(range, scan);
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
[[gnu::flatten]] ORVISTA_AVX2 bool scanAvx2(const Range& range, Scan<Avx2Kernel>& scan) {
    return scanRange(range, scan);
}
[[gnu::flatten]] ORVISTA_AVX2 bool scanAvx2(const Range& range, PartScan<Avx2Kernel>& scan) {
    return scanRange(range, scan);
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("pclmul");
    return have;
}

#endif

} // namespace

qint64 countFields(InputFile& in, CountKernel kernel, int parts) {
    switch (kernel) {
    case CountKernel::Stepwise:
        return countWith<StepwiseKernel>(in, parts, scanStepwise, scanStepwise,
                                         countWith<StepwiseKernel>);
    case CountKernel::Portable:
        return countWith<PortableKernel>(in, parts, scanPortable, scanPortable, countPortable);
    case CountKernel::Best:
        break;
    }
#if ORVISTA_X86_KERNELS
    if (haveAvx2())
        return countWith<Avx2Kernel>(in, parts, scanAvx2, scanAvx2, countAvx2);
#endif
    return countWith<PortableKernel>(in, parts, scanPortable, scanPortable, countPortable);
}

} // namespace orvista
