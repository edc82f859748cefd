/*
 * Parses the text of a note list into a Tune, line by line. parseTune handles the setting lines
 * itself and hands the words of other lines to a VoiceWriter, which appends notes to the current
 * voice and carries its state from line to line. Tempo and metre must precede the first voice, as
 * a voice's bar length is fixed when it begins. Rejected input throws a ParseError with a line
 * number; a tune that is returned has at least one voice, and its voices all last equally long.
 */
#include "notelist.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

namespace tunegen {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Reads a number within low and high, both included. stoi stops at the first character it cannot
// use, so comparing `used` with the size refuses "12x"; text that is no number or overflows an int
// throws inside, leaves `used` at 0 and is refused by the same test.
int number(const std::string& text, int line, int low, int high, const std::string& what) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < low || value > high)
        throw ParseError(line, what + " must be a whole number from " + std::to_string(low) +
                                   " to " + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

// "C4" is middle C (key 60); "F#5", "Bb3"; "n36" gives the key number itself, for drums.
int pitch(const std::string& text, int line) {
    if (text.size() > 1 && text[0] == 'n')
        return number(text.substr(1), line, 0, 127, "a key number");
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        throw ParseError(line, "a note starts with a letter A to G, not \"" + text + "\"");
    int key = steps[text[0] - 'A'];
    std::size_t at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        key += text[at] == '#' ? 1 : -1;
        ++at;
    }
    const int octave = number(text.substr(at), line, -1, 9, "an octave");
    // Octave -1 starts at key 0, so F#5 is 5 + 1 + 6 * 12 = 78. The range is checked only after
    // this, as the octave alone does not decide it: G9 is 127, but G#9 would be 128.
    key += (octave + 1) * 12;
    if (key < 0 || key > 127)
        throw ParseError(line, "note \"" + text + "\" is outside the MIDI range");
    return key;
}

// "4" a quarter, "8." a dotted eighth, "8t" an eighth of a triplet, "2_8" a half tied to
// an eighth.
int duration(const std::string& text, int line) {
    int total = 0;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '_');) {
        std::size_t digits = 0;
        while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits])))
            ++digits;
        const int unit = number(part.substr(0, digits), line, 1, 32, "a note value");
        // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and
        // is refused.
        if (unit & (unit - 1))
            throw ParseError(line, "a note value is 1, 2, 4, 8, 16 or 32, not " + part);
        int ticks = 4 * ticksPerQuarter / unit;
        int dot = ticks / 2;
        std::size_t at = digits;
        // Each further dot adds half of what the one before it added, so "4.." lasts 1 + 1/2 + 1/4
        // quarters.
        for (; at < part.size() && part[at] == '.'; ++at, dot /= 2)
            ticks += dot;
        if (at < part.size() && part[at] == 't') {
            // Three triplet notes take the time of two plain ones: "8t" is a third of a quarter.
            ticks = ticks * 2 / 3;
            ++at;
        }
        if (at != part.size() || ticks == 0)
            throw ParseError(line, "cannot read the note value \"" + part + "\"");
        total += ticks;
    }
    if (total == 0)
        throw ParseError(line, "empty note value in \"" + text + "\"");
    return total;
}

// Refers to an element of tune.voices, so it must not be used once another voice is pushed there;
// parseTune makes a new writer after each push. Velocity, gate and duration hold until changed,
// across bars and lines, and start from these defaults in each voice.
struct VoiceWriter {
    Voice& voice;
    int barTicks;
    int velocity = 80;
    int gate = 90; // percent of its value a note sounds, so repeated notes stay apart
    int lastDuration = ticksPerQuarter;
    int barStart = 0;
    // Set while the last note waits for its continuation, so voice.notes is not empty when this is
    // true.
    bool tie = false;

    void token(const std::string& t, int line) {
        if (t == "|") {
            // Each bar closed by "|" must be exactly full, the first one included. Rests count,
            // and the gate does not matter, because voice.length grows by full note values.
            if (voice.length - barStart != barTicks)
                throw ParseError(line, "bar of voice \"" + voice.name + "\" lasts " +
                                           std::to_string(voice.length - barStart) +
                                           " ticks instead of " + std::to_string(barTicks));
            barStart = voice.length;
            return;
        }
        if (t.size() > 1 && t[0] == 'v' && std::isdigit(static_cast<unsigned char>(t[1]))) {
            velocity = number(t.substr(1), line, 1, 127, "a velocity");
            return;
        }
        if (t.size() > 1 && t[0] == 'g' && std::isdigit(static_cast<unsigned char>(t[1]))) {
            gate = number(t.substr(1), line, 10, 100, "a gate");
            return;
        }
        note(t, line);
    }

    // Reads PITCHES/DURATION with an optional "~" at the end. Pitches of a chord are joined by
    // "+", "r" is a rest, and without a slash the last duration is used again. A rest is stored as
    // a note without pitches, for which midiFile writes no events.
    void note(std::string t, int line) {
        const bool tieOn = !t.empty() && t.back() == '~';
        if (tieOn)
            t.pop_back();
        const auto slash = t.find('/');
        const std::string head = t.substr(0, slash);
        if (slash != std::string::npos)
            lastDuration = duration(t.substr(slash + 1), line);
        Note n;
        n.start = voice.length;
        n.velocity = velocity;
        if (head != "r") {
            std::istringstream keys(head);
            for (std::string k; std::getline(keys, k, '+');)
                n.pitches.push_back(pitch(k, line));
        }
        // A continuation lengthens the stored note instead of adding one, so the key is struck
        // once and keeps its first velocity. Chords must list their pitches in the same order. The
        // gate shortens only the last part: if a quarter were 480 ticks, "C4/4~ C4/8" at gate 90
        // would sound 480 + 240 * 90 / 100 = 696.
        if (tie) {
            Note& prev = voice.notes.back();
            if (prev.pitches != n.pitches || n.pitches.empty())
                throw ParseError(line, "a tie (~) must lead to the same note, not \"" + t + "\"");
            prev.length = n.start - prev.start + lastDuration * (tieOn ? 100 : gate) / 100;
        } else {
            if (tieOn && n.pitches.empty())
                throw ParseError(line, "a rest cannot be tied");
            n.length = lastDuration * (tieOn ? 100 : gate) / 100;
            voice.notes.push_back(n);
        }
        tie = tieOn;
        voice.length += lastDuration;
    }
};

} // namespace

Tune parseTune(const std::string& text) {
    Tune tune;
    std::istringstream in(text);
    std::unique_ptr<VoiceWriter> writer; // of the voice written last
    std::vector<int> usedChannels;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            // A sharp sign belongs to a note name; a comment starts with "# " or a lone "#".
            for (auto at = hash; at != std::string::npos; at = line.find('#', at + 1)) {
                // What stands before the sign decides: in "F#5 # loud" the first follows a letter
                // and stays, the second follows a blank and cuts the line.
                if (at == 0 || std::isspace(static_cast<unsigned char>(line[at - 1]))) {
                    line.erase(at);
                    break;
                }
            }
        }
        const auto w = words(line);
        if (w.empty())
            continue;
        if (w[0] == "title") {
            tune.title = line.substr(line.find("title") + 5);
            tune.title.erase(0, tune.title.find_first_not_of(" \t"));
        } else if (w[0] == "tempo") {
            // A writer exists once the first voice line has been read.
            if (w.size() != 2 || writer)
                throw ParseError(lineNo, "\"tempo N\" comes once, before the voices");
            tune.tempo = number(w[1], lineNo, 20, 300, "the tempo");
        } else if (w[0] == "meter") {
            const auto slash = w.size() == 2 ? w[1].find('/') : std::string::npos;
            if (slash == std::string::npos || writer)
                throw ParseError(lineNo, "\"meter N/D\" comes once, before the voices");
            tune.beatsPerBar = number(w[1].substr(0, slash), lineNo, 1, 16, "beats in a bar");
            tune.beatUnit = number(w[1].substr(slash + 1), lineNo, 1, 16, "the beat unit");
        } else if (w[0] == "voice") {
            // The word "voice", the name and whole pairs always make an even count.
            if (w.size() < 2 || w.size() % 2 != 0)
                throw ParseError(lineNo, "\"voice NAME\" is followed by pairs: program 0 ...");
            Voice v;
            v.name = w[1];
            v.channel = -1;
            for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
                const std::string& key = w[i];
                if (key == "program")
                    v.program = number(w[i + 1], lineNo, 0, 127, "program");
                else if (key == "channel")
                    v.channel = number(w[i + 1], lineNo, 0, 15, "channel");
                else if (key == "volume")
                    v.volume = number(w[i + 1], lineNo, 0, 127, "volume");
                else if (key == "pan")
                    v.pan = number(w[i + 1], lineNo, 0, 127, "pan");
                else if (key == "reverb")
                    v.reverb = number(w[i + 1], lineNo, 0, 127, "reverb");
                else
                    throw ParseError(lineNo, "unknown voice setting \"" + key + "\"");
            }
            // Without a channel of its own, a voice takes the lowest one that no earlier voice
            // uses, passing over the drum channel 9.
            if (v.channel < 0) {
                v.channel = 0;
                while (v.channel == 9 || std::find(usedChannels.begin(), usedChannels.end(),
                                                   v.channel) != usedChannels.end())
                    ++v.channel;
            }
            usedChannels.push_back(v.channel);
            // Must come before the push below, which may move the voices and leave the old
            // writer's reference dangling.
            if (writer && writer->tie)
                throw ParseError(lineNo, "voice \"" + writer->voice.name + "\" ends in a tie");
            tune.voices.push_back(std::move(v));
            writer =
                std::make_unique<VoiceWriter>(VoiceWriter{tune.voices.back(), tune.barTicks()});
        } else {
            if (tune.voices.empty())
                throw ParseError(lineNo, "notes before the first \"voice\" line");
            for (const auto& t : w)
                writer->token(t, lineNo);
        }
    }
    // Also guards the use of `writer` below, which is null until a voice line is read.
    if (tune.voices.empty())
        throw ParseError(lineNo, "the tune has no voices");
    // The check at a voice line covers only the voice before it, so the last voice is checked
    // here.
    if (writer->tie)
        throw ParseError(lineNo, "voice \"" + writer->voice.name + "\" ends in a tie");
    for (const auto& v : tune.voices) {
        if (v.length != tune.voices.front().length)
            throw ParseError(lineNo, "voice \"" + v.name + "\" lasts " + std::to_string(v.length) +
                                         " ticks, voice \"" + tune.voices.front().name + "\" " +
                                         std::to_string(tune.voices.front().length));
    }
    return tune;
}

} // namespace tunegen
