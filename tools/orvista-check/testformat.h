#pragma once
// The records of a test file as the runner reads them, for the table verbs: the rules of what
// a record holds are the format's own (testfile/formatrules.h), which the program's press
// applies too, so that a table says what the program makes of a file and a file built from a
// table reads back as its table says.

#include "testfile/formatrules.h"
#include "testfile/testrecord.h"

#include <QList>
#include <QString>

namespace orvista::TestFormat {

// The records of a file as the runner reads them, from its start to its end: a record cut
// short by the end of the file keeps in the fields it did not reach the values of the record
// before, as the runner's own record does.
struct RecordsRead {
    QList<TestRecord> records;
    bool lastCutShort = false;
    bool readable = true;
    QString error; // in Russian, when not readable
};
RecordsRead readRecords(const QString& path);

} // namespace orvista::TestFormat
