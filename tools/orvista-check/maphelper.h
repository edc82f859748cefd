#pragma once
// The part of orvista-check that draws maps, orvista-check-map: found beside the executable
// (in the build tree) or in the program's own folder (installed).

namespace orvista {

// Replaces this process with the drawing checker, given `argv` as it is. Returns only when
// that fails, after saying so on standard error, with the command's failure status.
int runMapHelper(char** argv);

} // namespace orvista
