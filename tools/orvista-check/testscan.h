#pragma once
// One pass over the records of a test file, as the runner reads them: what the report
// needs of the whole file is gathered, and the findings of single records made on the way.

#include "checker.h"
#include "programtotals.h"
#include "testfile/scorebands.h"

#include <QString>

namespace orvista {

class FindingList;
class InputFile;

struct TestScan {
    int records = 0;
    QString layout;
    qint64 headerOffset = -1; // of the last header record before the closing one
    ScoreBands bands;
    bool closed = false;
    QString resultTexts[4];
    qint64 recordsAfterClosing = 0;
    qint64 firstAfterClosing = -1;
    ProgramTotals totals;
    Explanation explanation; // when asked for; offsets only
};

// `in` is open on the file at `path`, at its start.
TestScan scanTest(const QString& path, InputFile& in, FindingList& findings, bool explain);

} // namespace orvista
