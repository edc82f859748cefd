#pragma once
// What a finished test came to, in plain values: the runner's total and the band it
// selects, and the test they belong to. The results window records them beside the saved
// text; app/ hands them over when the runner shows the results.

#include "testfile/fieldvalue.h"

#include <QString>

namespace orvista {

struct ResultOutcome {
    QString testFileName;  // the test file's name, without its folder
    int questionCount = 0; // as the chooser counted them
    FieldValue score;      // the running score as the runner holds it: empty with no option chosen
    int resultNumber = 0;  // the result text the score selects, 1 to 4; 0 when it selects none
};

} // namespace orvista
