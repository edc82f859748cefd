#pragma once
// The state of the running test, kept in the main window object for the whole run: a
// reload of the main window starts a new test but keeps everything except the count of
// records read and the score.

#include "testfile/fieldvalue.h"
#include "testfile/scorebands.h"
#include "testfile/testrecord.h"

#include <QtGlobal>

namespace orvista {

struct TestState {
    TestRecord lastRecord;
    qint64 recordsRead = 0; // header and closing records included
    FieldValue questionTotal;
    FieldValue progress;
    FieldValue score;
    FieldValue band1Upper;
    FieldValue band2Lower;
    FieldValue band2Upper;
    FieldValue band3Lower;
    FieldValue band3Upper; // also the lower limit of band 4
    FieldValue resultText1;
    FieldValue resultText2;
    FieldValue resultText3;
    FieldValue resultText4;

    // What a new test starts from; the other fields wait for the new test's records.
    void startTest();
    ScoreBands bands() const;
    // The result text the score selects, 1 to 4; 0 when it selects none.
    int resultNumber() const;
    // Result text 1 to 4.
    const FieldValue& resultText(int band) const;
};

} // namespace orvista
