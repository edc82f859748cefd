#pragma once
// Counting the fields of a test file without reading them: what the chooser needs each time
// the user picks a file, and so the one pass over a file that has to be fast.

#include <QtGlobal>

namespace orvista {

class InputFile;

enum class CountKernel {
    Best,     // the fastest the processor allows; what the program uses
    Portable, // 64-byte blocks with instructions every x86-64 processor has
    Stepwise  // byte by byte through the field syntax, the reference for the others
};

// The number of fields from the current position to the end of the file: as many as
// skipField would pass over, a field cut short by a read error included. Leaves the file at
// its end. Every kernel gives the same count, in any number of parts: 0 lets the size of the
// file and the processor's cores decide, 1 counts the file as it is read, more count it in
// that many parts at once (for tests of where the parts meet).
qint64 countFields(InputFile& in, CountKernel kernel = CountKernel::Best, int parts = 0);

} // namespace orvista
