#pragma once
// The rules of the test-file format that the table verbs apply, gathered in one place: where
// a record's fields stand, what kind it is, and whose answer its scores count for. They ask
// the program's own reader and record rules, so that a table says what the program makes of
// a file and a file built from a table reads back as its table says.

#include "testfile/scoreshift.h"
#include "testfile/testrecord.h"

#include <QList>
#include <QString>

namespace orvista::TestFormat {

// Option 1 to 3: its caption, and the score that counts for the option of the record before.
inline constexpr int captionField(int option) {
    return 2 * option;
}
inline constexpr int scoreField(int option) {
    return 2 * option + 1;
}
// Limit 1 to 5 of the header record, in the order of the band tests.
inline constexpr int limitField(int limit) {
    return limit + 2;
}
// Result text 1 to 4 of the closing record.
inline constexpr int resultField(int result) {
    return result + 1;
}
inline constexpr int optionCount = 3;
inline constexpr int limitCount = 5;
inline constexpr int resultCount = 4;

inline RecordKind kindOf(const TestRecord& record) {
    return orvista::kindOf(record);
}
inline RecordKind kindOfText(const QString& field1) {
    return orvista::kindOfText(field1);
}
using Shift = ScoreShift;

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
