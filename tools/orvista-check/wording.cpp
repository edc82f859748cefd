#include "wording.h"

#include "checker.h"
#include "platform/files/ansitext.h"
#include "platform/files/inputfile.h"
#include "platform/files/quoted.h"
#include "testfile/fieldreader.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orvista {

// Longer than this a text is cut to its first characters and three points.
constexpr qsizetype shortLength = 40;
constexpr qsizetype cutLength = 37;

QString shortText(const QString& text) {
    QString s = text.simplified();
    if (s.size() > shortLength)
        s = s.left(cutLength) + QStringLiteral("...");
    return s;
}

namespace {

// QChar::isSpace for a character of the Basic Multilingual Plane: below U+1680 the spaces are
// the ASCII ones, U+0085 and U+00A0.
bool isSpace(char16_t c) {
    constexpr char16_t firstOtherSpace = 0x1680;
    if (c < firstOtherSpace)
        return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
    return QChar::isSpace(c);
}

// A byte of Windows-1251 as the program decodes it, in UTF-8: its bytes in the low end of a
// word, to be stored at once.
struct AnsiCharacter {
    char utf8[4] = {};
    int length = 0;
    bool space = false;
};

const std::array<AnsiCharacter, 256>& ansiCharacters() {
    static const std::array<AnsiCharacter, 256> table = [] {
        std::array<AnsiCharacter, 256> t{};
        char bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
        const QString text = decodeAnsi(QByteArrayView(bytes, 256));
        for (int i = 0; i < 256 && i < text.size(); ++i) {
            const QByteArray utf8 = QString(text.at(i)).toUtf8();
            AnsiCharacter& c = t[static_cast<size_t>(i)];
            c.length = static_cast<int>(std::min<qsizetype>(utf8.size(), 3));
            std::copy_n(utf8.constData(), c.length, c.utf8);
            c.space = isSpace(text.at(i).unicode());
        }
        return t;
    }();
    return table;
}

// The same characters packed for a loop over many: each one's UTF-8 bytes as one word to
// store, and its length apart, so that a character costs a store and an addition.
struct AnsiWords {
    std::array<std::uint32_t, 256> utf8{};
    std::array<std::uint8_t, 256> length{};
};

const AnsiWords& ansiWords() {
    static const AnsiWords words = [] {
        AnsiWords w;
        const auto& ansi = ansiCharacters();
        for (size_t i = 0; i < ansi.size(); ++i) {
            std::memcpy(&w.utf8[i], ansi[i].utf8, sizeof w.utf8[i]);
            w.length[i] = static_cast<std::uint8_t>(ansi[i].length);
        }
        return w;
    }();
    return words;
}

// simplified(), then cut as shortText cuts, a character at a time, each in UTF-8.
class ShortTextWriter {
public:
    // False once the text is long enough to be cut: nothing more is needed.
    bool add(const char* utf8, int length, bool space) {
        if (space) {
            spaceDue_ = characters_ > 0;
            return true;
        }
        if (spaceDue_) {
            spaceDue_ = false;
            if (!put(" ", 1))
                return false;
        }
        return put(utf8, length);
    }
    void text(ShortText& text) const {
        text.clear();
        text.append(out_, cutAt_ < 0 ? used_ : cutAt_);
        if (cutAt_ >= 0)
            text.append("...", 3);
    }

private:
    bool put(const char* utf8, int length) {
        if (characters_ == cutLength)
            cutBytes_ = used_;
        if (++characters_ > shortLength) {
            cutAt_ = cutBytes_;
            return false;
        }
        out_[used_] = utf8[0];
        if (length > 1)
            out_[used_ + 1] = utf8[1];
        if (length > 2)
            out_[used_ + 2] = utf8[2];
        used_ += length;
        return true;
    }

    static constexpr qsizetype mostBytes = 3 * shortLength; // in UTF-8, of the plane's characters
    char out_[mostBytes];
    qsizetype used_ = 0;
    qsizetype characters_ = 0;
    qsizetype cutBytes_ = 0;
    qsizetype cutAt_ = -1;
    bool spaceDue_ = false;
};

// Whether the first `n` bytes (at most 48) of Windows-1251 text hold no space but single blanks:
// its spaces are the blank, the ASCII controls from tab to CR and the no-break space.
bool plainAnsi(const unsigned char* bytes, qsizetype n) {
    constexpr qsizetype most = 48;
    // Copied first, so that the whole-block searches below never read past the text's end.
    unsigned char looked[most] = {};
    std::memcpy(looked, bytes, static_cast<size_t>(n));
    const std::uint64_t wanted = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    std::uint64_t blanks = 0;
    std::uint64_t otherSpaces = 0;
#if defined(__x86_64__)
    for (int k = 0; k < most / 16; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(looked + 16 * k));
        const __m128i fromTab = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
        const __m128i control =
            _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8('\r' - '\t')), fromTab);
        const __m128i other =
            _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0))));
        const int shift = 16 * k;
        blanks |= std::uint64_t{static_cast<std::uint16_t>(
                      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))))}
                  << shift;
        otherSpaces |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(other))} << shift;
    }
#else
    const auto& ansi = ansiCharacters();
    for (qsizetype i = 0; i < most; ++i) {
        blanks |= std::uint64_t{looked[i] == ' '} << i;
        otherSpaces |= std::uint64_t{looked[i] != ' ' && ansi[looked[i]].space} << i;
    }
#endif
    blanks &= wanted;
    return (otherSpaces & wanted) == 0 && (blanks & (blanks << 1)) == 0;
}

// The short text of Windows-1251 bytes that simplified() leaves as they are as far as the text
// is shown (no blank first or last, no other space than single blanks), converted in one go;
// nullopt for any other.
bool plainAnsiShort(QByteArrayView bytes, ShortText& text) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    const qsizetype looked = std::min(n, shortLength + 1);
    if (n == 0 || b[0] == ' ' || b[looked - 1] == ' ')
        return false;
    if (!plainAnsi(b, looked))
        return false;
    const qsizetype shown = n > shortLength ? cutLength : n;
    char* const out = text.room();
    qsizetype used = 0;
    const AnsiWords& words = ansiWords();
    for (qsizetype i = 0; i < shown; ++i) {
        // Taken before the store, which for all the compiler knows may overwrite the bytes.
        const unsigned char c = b[i];
        const std::uint8_t length = words.length[c];
        std::memcpy(out + used, &words.utf8[c], sizeof words.utf8[0]);
        used += length;
    }
    if (n > shortLength) {
        std::memcpy(out + used, "...", 3);
        used += 3;
    }
    text.setLength(used);
    return true;
}

// The short text straight from the bytes, where they decode to characters of the Basic
// Multilingual Plane by the plain rules; nullopt where Qt's own decoding must decide.
bool shortFromBytes(QByteArrayView bytes, InputFile& in, ShortText& text) {
    ShortTextWriter writer;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const auto& ansi = ansiCharacters();
    // Up to the first byte that is not ASCII, both encodings read alike.
    for (; p < end && static_cast<unsigned char>(*p) < 0x80; ++p) {
        const AnsiCharacter& c = ansi[static_cast<unsigned char>(*p)];
        if (!writer.add(c.utf8, c.length, c.space)) {
            writer.text(text);
            return true;
        }
    }
    if (p < end && in.encoding() == TextEncoding::Windows1251) {
        if (p == bytes.data() && plainAnsiShort(bytes, text))
            return true;
        for (; p < end; ++p) {
            const AnsiCharacter& c = ansi[static_cast<unsigned char>(*p)];
            if (!writer.add(c.utf8, c.length, c.space))
                break;
        }
        writer.text(text);
        return true;
    }
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        const auto next = [&](int i) { return static_cast<unsigned char>(p[i]); };
        int length = 1;
        bool space = false;
        if (b < 0x80) {
            space = ansi[b].space;
        } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (next(1) & 0xC0) == 0x80) {
            length = 2;
            space = isSpace(static_cast<char16_t>(((b & 0x1F) << 6) | (next(1) & 0x3F)));
        } else if (b >= 0xE1 && b <= 0xEC && end - p >= 3 && (next(1) & 0xC0) == 0x80 &&
                   (next(2) & 0xC0) == 0x80) {
            length = 3;
            space = isSpace(static_cast<char16_t>(((b & 0x0F) << 12) | ((next(1) & 0x3F) << 6) |
                                                  (next(2) & 0x3F)));
        } else {
            return false; // rarer sequences, and malformed ones
        }
        if (!writer.add(p, length, space))
            break;
        p += length;
    }
    writer.text(text);
    return true;
}

} // namespace

void shortFieldText(const RawField& field, InputFile& in, ShortText& text) {
    // A bare field that reads as a number shows as the number's own form.
    const bool number =
        !field.quoted && !field.bytes.isEmpty() &&
        !std::isnan(decimalOrNan(field.bytes.data(), field.bytes.data() + field.bytes.size()));
    if (!number && shortFromBytes(field.bytes, in, text))
        return;
    text = ShortText(shortText(valueOf(field, in).toText()).toUtf8());
}

QString quoteShort(const QString& text) {
    return quoted(shortText(text));
}

QString questionsPhrase(qint64 n) {
    const qint64 mod10 = n % 10;
    const qint64 mod100 = n % 100;
    QString word;
    if (mod10 == 1 && mod100 != 11)
        word = QStringLiteral("вопрос");
    else if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        word = QStringLiteral("вопроса");
    else
        word = QStringLiteral("вопросов");
    return QLocale(QLocale::Russian).toString(n) + QLatin1Char(' ') + word;
}

QString percentText(double share) {
    const double percent = share * 100;
    if (share <= 0)
        return QStringLiteral("0 %");
    if (share >= 1)
        return QStringLiteral("100 %");
    if (percent < 0.1)
        return QStringLiteral("меньше 0,1 %");
    if (percent > 99.9)
        return QStringLiteral("больше 99,9 %");
    // The findings are for a share below the first mark or above the second.
    const double rare = rareShare * 100;
    const double common = commonShare * 100;
    QString text;
    for (int decimals = 1; decimals <= 3; ++decimals) {
        const double scale = std::pow(10, decimals);
        const double shown = std::round(percent * scale) / scale;
        text = QString::number(percent, 'f', decimals);
        if ((shown < rare) == (percent < rare) && (shown > common) == (percent > common))
            break;
    }
    return text.replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

} // namespace orvista
