/*
 * Serialises a parsed tune into the bytes of a MIDI file. Settings and notes are first gathered as
 * events at absolute ticks, then track sorts them, turns the ticks into distances from the event
 * before and wraps the result in a chunk that states its length. The tune must hold at least one
 * voice, as the first one's length sets where the tracks end.
 */
#include "midiwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tunegen {

namespace {

struct Event {
    int tick;
    int order; // at one tick: settings first, then note-offs, then note-ons
    std::string bytes;
};

void putBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Writes seven bits a byte, high group first, the top bit set on all but the last byte. The groups
// are found low first, hence the buffer: 200 gives 0x48, then 0x81, and is written 81 48.
void putVariable(std::string& out, std::uint32_t value) {
    char buf[5];
    int n = 0;
    buf[n++] = static_cast<char>(value & 0x7f);
    while (value >>= 7)
        buf[n++] = static_cast<char>((value & 0x7f) | 0x80);
    while (n)
        out.push_back(buf[--n]);
}

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

std::string meta(int type, const std::string& data) {
    std::string s = bytes({0xff, type});
    putVariable(s, static_cast<std::uint32_t>(data.size()));
    return s + data;
}

std::string track(std::vector<Event> events, int endTick) {
    // Note-offs go before note-ons so that a key struck again at the tick where it ends is not
    // silenced at once. The sort is stable, so settings keep the order they were added in.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    int now = 0;
    for (const auto& e : events) {
        putVariable(body, static_cast<std::uint32_t>(e.tick - now));
        body += e.bytes;
        now = e.tick;
    }
    putVariable(body, static_cast<std::uint32_t>(std::max(0, endTick - now)));
    body += meta(0x2f, {});
    std::string chunk = "MTrk";
    putBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    return chunk + body;
}

} // namespace

std::string midiFile(const Tune& tune) {
    std::string out = "MThd";
    putBigEndian(out, 6, 4);
    putBigEndian(out, 1, 2);
    putBigEndian(out, static_cast<std::uint32_t>(tune.voices.size() + 1), 2);
    putBigEndian(out, ticksPerQuarter, 2);

    const int end = tune.voices.front().length;
    std::vector<Event> head;
    if (!tune.title.empty())
        head.push_back({0, 0, meta(0x03, tune.title)});
    std::string tempo;
    // Microseconds a quarter in three bytes: a tempo of 120 gives 500000, written 07 A1 20.
    putBigEndian(tempo, static_cast<std::uint32_t>(std::lround(60'000'000.0 / tune.tempo)), 3);
    head.push_back({0, 0, meta(0x51, tempo)});
    const int unitPower = static_cast<int>(std::log2(tune.beatUnit));
    head.push_back({0, 0, meta(0x58, bytes({tune.beatsPerBar, unitPower, 24, 8}))});
    out += track(head, end);

    for (const auto& v : tune.voices) {
        const int ch = v.channel;
        std::vector<Event> events;
        events.push_back({0, 0, meta(0x03, v.name)});
        // Channel 9, counted from 0, is General MIDI's drum channel, where the key picks the
        // instrument.
        if (ch != 9)
            events.push_back({0, 0, bytes({0xc0 | ch, v.program})});
        events.push_back({0, 0, bytes({0xb0 | ch, 7, v.volume})});
        events.push_back({0, 0, bytes({0xb0 | ch, 10, v.pan})});
        events.push_back({0, 0, bytes({0xb0 | ch, 91, v.reverb})});
        for (const auto& n : v.notes) {
            for (int key : n.pitches) {
                events.push_back({n.start, 2, bytes({0x90 | ch, key, n.velocity})});
                events.push_back({n.start + n.length, 1, bytes({0x80 | ch, key, 64})});
            }
        }
        out += track(std::move(events), end);
    }
    return out;
}

} // namespace tunegen
