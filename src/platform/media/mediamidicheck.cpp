#include "platform/media/mediamidicheck.h"

#include <climits>
#include <cstdint>
#include <optional>

namespace orvista {

namespace {

// The standard MIDI file's own numbers. A file is chunks: a four-letter type, a length of
// four bytes, big-endian, and that many bytes.
constexpr int chunkTypeSize = 4;
constexpr int chunkLengthSize = 4;
// The header chunk holds three words (format, number of tracks, division), perhaps more.
constexpr int wordSize = 2;
constexpr std::uint32_t headerFieldsLength = 3 * wordSize;
constexpr std::uint32_t highestPlayedFormat = 1; // 0: one track; 1: tracks played together
constexpr std::uint32_t smpteDivision = 0x8000;  // the division's top bit: time in SMPTE frames

// A variable-length quantity: at most four bytes, seven bits each, the top bit set on all
// but the last.
constexpr int mostVariableBytes = 4;
constexpr int variableBits = 7;
constexpr std::uint32_t moreBytesFollow = 0x80;
constexpr std::uint32_t variableValueMask = 0x7f;

// Event bytes: a byte with the top bit set is a status, one without it data.
constexpr std::uint32_t statusBit = 0x80;
constexpr std::uint32_t metaEvent = 0xff;
constexpr std::uint32_t endOfTrack = 0x2f; // the type of the meta event that ends a track
constexpr std::uint32_t systemExclusive = 0xf0;
// The next part of a system message sent in pieces, or bytes sent as they stand.
constexpr std::uint32_t escapeEvent = 0xf7;
// From here on a status is a message to the whole system, of no channel.
constexpr std::uint32_t firstSystemStatus = 0xf0;
// A channel command's kind stands in the status's upper four bits; two kinds take one data
// byte, the others two.
constexpr int commandKindShift = 4;
constexpr int programChange = 0xc;
constexpr int channelPressure = 0xd;

class Reader {
public:
    Reader(const QByteArray& bytes, qsizetype from, qsizetype to)
        : data_(bytes.constData()), at_(from), end_(to) {}

    bool atEnd() const { return at_ >= end_; }
    qsizetype position() const { return at_; }

    std::optional<std::uint32_t> byte() {
        if (at_ >= end_)
            return std::nullopt;
        return static_cast<std::uint8_t>(data_[at_++]);
    }
    std::optional<std::uint32_t> bigEndian(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const auto b = byte();
            if (!b)
                return std::nullopt;
            value = value << CHAR_BIT | *b;
        }
        return value;
    }
    std::optional<std::uint32_t> variable() {
        std::uint32_t value = 0;
        for (int i = 0; i < mostVariableBytes; ++i) {
            const auto b = byte();
            if (!b)
                return std::nullopt;
            value = value << variableBits | (*b & variableValueMask);
            if (!(*b & moreBytesFollow))
                return value;
        }
        return std::nullopt;
    }
    bool skip(std::uint32_t count) {
        if (count > static_cast<std::uint64_t>(end_ - at_))
            return false;
        at_ += count;
        return true;
    }

private:
    const char* data_;
    qsizetype at_;
    qsizetype end_;
};

QString damagedTrack(int track, const char* what) {
    return QStringLiteral("дорожка %1: %2").arg(track).arg(QString::fromUtf8(what));
}

// Walks the events of one MTrk chunk; an empty text means the track reads cleanly. A meta
// or system event ends running status, as the standard says and FluidSynth insists: a data
// byte after one stops its player dead, without a word.
QString checkTrack(Reader r, int track) {
    std::uint32_t running = 0;
    while (!r.atEnd()) {
        if (!r.variable())
            return damagedTrack(track, "испорчена длительность события");
        const auto first = r.byte();
        if (!first)
            return damagedTrack(track, "обрывается после длительности события");
        std::uint32_t status = *first;
        if (status < statusBit) {
            if (!running)
                return damagedTrack(track, "байт данных без команды");
            status = running; // the byte read is the first data byte of a repeated command
        }
        if (status == metaEvent) {
            const auto type = r.byte();
            const auto length = type ? r.variable() : std::nullopt;
            if (!length || !r.skip(*length))
                return damagedTrack(track, "служебное событие выходит за её конец");
            if (*type == endOfTrack)
                return {}; // end of track: what follows in the chunk is never read
            running = 0;
        } else if (status == systemExclusive || status == escapeEvent) {
            const auto length = r.variable();
            if (!length || !r.skip(*length))
                return damagedTrack(track, "системное сообщение выходит за её конец");
            running = 0;
        } else if (status >= firstSystemStatus) {
            return damagedTrack(track, "неизвестная команда");
        } else {
            const int kind = static_cast<int>(status >> commandKindShift);
            const int dataBytes = (kind == programChange || kind == channelPressure) ? 1 : 2;
            // With running status the first data byte has been read already.
            for (int i = (*first < statusBit) ? 1 : 0; i < dataBytes; ++i) {
                const auto d = r.byte();
                if (!d)
                    return damagedTrack(track, "команда обрывается на её конце");
                if (*d >= statusBit)
                    return damagedTrack(track, "в данных команды стоит байт команды");
            }
            running = status;
        }
    }
    return {};
}

} // namespace

MidiCheck checkMidiFile(const QByteArray& bytes) {
    const auto verdict = [](MidiCheck::Verdict v, const QString& detail) {
        return MidiCheck{v, detail};
    };
    if (!bytes.startsWith("MThd"))
        return verdict(MidiCheck::NotMidi, QStringLiteral("нет заголовка MThd"));
    Reader header(bytes, chunkTypeSize, bytes.size());
    const auto headerLength = header.bigEndian(chunkLengthSize);
    const auto format = header.bigEndian(wordSize);
    const auto tracks = header.bigEndian(wordSize);
    const auto division = header.bigEndian(wordSize);
    if (!division || *headerLength < headerFieldsLength ||
        !header.skip(*headerLength - headerFieldsLength))
        return verdict(MidiCheck::Damaged, QStringLiteral("заголовок файла обрезан"));
    if (*format > highestPlayedFormat)
        return verdict(MidiCheck::Unsupported,
                       QStringLiteral("формат %1 (играются форматы 0 и 1)").arg(*format));
    if (*division & smpteDivision)
        return verdict(MidiCheck::Unsupported, QStringLiteral("время в кадрах SMPTE"));
    if (*tracks == 0)
        return verdict(MidiCheck::Damaged, QStringLiteral("в файле нет дорожек"));

    // Chunks of other types are skipped, as the player does; what follows the last
    // declared track is never read.
    Reader chunks(bytes, header.position(), bytes.size());
    std::uint32_t found = 0;
    while (found < *tracks) {
        if (chunks.atEnd())
            return verdict(
                MidiCheck::Damaged,
                QStringLiteral("файл обрывается: дорожек %1 из %2").arg(found).arg(*tracks));
        const qsizetype start = chunks.position();
        const auto id = chunks.bigEndian(chunkTypeSize);
        const auto length = id ? chunks.bigEndian(chunkLengthSize) : std::nullopt;
        if (!length)
            return verdict(MidiCheck::Damaged, QStringLiteral("файл обрывается в заголовке "
                                                              "дорожки %1")
                                                   .arg(found + 1));
        const qsizetype body = chunks.position();
        if (!chunks.skip(*length))
            return verdict(MidiCheck::Damaged,
                           QStringLiteral("дорожка %1 длиннее файла: объявлено %2 байт, "
                                          "есть %3")
                               .arg(found + 1)
                               .arg(*length)
                               .arg(bytes.size() - body));
        if (bytes.mid(start, chunkTypeSize) != "MTrk")
            continue;
        ++found;
        const QString fault = checkTrack(Reader(bytes, body, body + *length), int(found));
        if (!fault.isEmpty())
            return verdict(MidiCheck::Damaged, fault);
    }
    return {};
}

} // namespace orvista
