// tunegen NOTES.txt OUT.mid: turns one of the program's note lists into a MIDI file.

#include "midiwriter.h"
#include "notelist.h"

#include <fstream>
#include <iostream>
#include <sstream>

// Exits with 0 on success, 1 when reading, parsing or writing fails and 2 on wrong usage.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: tunegen NOTES.txt OUT.mid\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "tunegen: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The whole tune is built before OUT.mid is opened and truncated, so a ParseError leaves
        // an existing output untouched.
        const std::string midi = tunegen::midiFile(tunegen::parseTune(text.str()));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << midi;
        // Flushing brings out a late write error here; a stream that failed to open fails the same
        // test.
        if (!out.flush()) {
            std::cerr << "tunegen: cannot write " << argv[2] << '\n';
            return 1;
        }
    } catch (const tunegen::ParseError& e) {
        std::cerr << argv[1] << ':' << e.line << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
