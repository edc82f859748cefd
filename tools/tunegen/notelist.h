#pragma once
// The note lists the tunes are written in: a tempo, a metre and voices of notes, read from
// the plain text described at the top of every list in data/tunes/.

#include <stdexcept>
#include <string>
#include <vector>

namespace tunegen {

// Ticks of a quarter note in the written file.
inline constexpr int ticksPerQuarter = 480;

struct Note {
    int start = 0;            // ticks from the beginning of the tune
    int length = 0;           // ticks the note sounds
    std::vector<int> pitches; // MIDI key numbers, several for a chord; empty for a rest
    int velocity = 0;
};

struct Voice {
    std::string name;
    int program = 0; // General MIDI instrument, 0..127
    int channel = 0; // 0..15; 9 is the percussion channel
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    std::vector<Note> notes;
    int length = 0; // ticks, the sum of every duration written
};

struct Tune {
    std::string title;
    double tempo = 120; // quarter notes a minute
    int beatsPerBar = 4;
    int beatUnit = 4;
    std::vector<Voice> voices;

    int barTicks() const { return beatsPerBar * 4 * ticksPerQuarter / beatUnit; }
};

struct ParseError : std::runtime_error {
    ParseError(int lineNumber, const std::string& what)
        : std::runtime_error(what), line(lineNumber) {}
    int line;
};

// Throws ParseError naming the line of the first mistake, so a slip in a bar is found at
// once instead of being heard as a tune out of step.
Tune parseTune(const std::string& text);

} // namespace tunegen
