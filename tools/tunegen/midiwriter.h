#pragma once
// Writes a tune as a standard MIDI file: format 1, one track for tempo and metre, then one
// track a voice.

#include "notelist.h"

#include <string>

namespace tunegen {

std::string midiFile(const Tune& tune);

} // namespace tunegen
