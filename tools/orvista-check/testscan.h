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

// The file is read once, front to back: a buffer that stays in the processor's cache is
// filled faster than the program's larger one.
inline constexpr qsizetype checkerReadBuffer = 32 * 1024;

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
};

// `in` is open on the file at `path`, at its start.
// With `explain`, the explanation goes to it line by line as the scan goes.
TestScan scanTest(const QString& path, InputFile& in, FindingList& findings,
                  const ExplanationSink& explain);

} // namespace orvista
