#pragma once
// Reads a standard MIDI file through to the end of its last track before it is played.
// FluidSynth only looks at the first four bytes when a file is added and parses the rest on
// its audio thread, where a damaged file just falls silent; checking here lets the player
// say what is wrong at the moment the user asks for the tune.

#include <QByteArray>
#include <QString>

namespace orvista {

struct MidiCheck {
    enum Verdict {
        Playable,
        NotMidi,     // no "MThd" header: some other kind of file
        Damaged,     // a chunk, event or length runs past the end, or tracks are missing
        Unsupported, // a valid file of a kind FluidSynth does not play (format 2, SMPTE time)
    };
    Verdict verdict = Playable;
    QString detail; // in Russian, for the reason of a failed Play; empty when playable
};

MidiCheck checkMidiFile(const QByteArray& bytes);

} // namespace orvista
