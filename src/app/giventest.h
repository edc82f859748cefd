#pragma once
// A test named on the command line (a file opened from the file manager): what keeps the
// chooser from showing it picked, as the user is told it.

#include <QString>

namespace orvista {

// Empty when the chooser can list and pick the file; otherwise why not, in Russian, as a
// sentence.
QString givenTestProblem(const QString& path);

} // namespace orvista
