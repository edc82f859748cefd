#pragma once
// Seven consecutive fields of a test file; field 1 decides the kind of record.

#include "testfile/fieldvalue.h"

#include <array>

namespace orvista {

class InputFile;
class SequentialFiles;
struct RawField;

inline const QString headerMarker = QStringLiteral("Ответ");
inline const QString closingMarker = QStringLiteral("Теперь можно нажать Ответ");

struct TestRecord {
    static constexpr int fieldCount = 7;
    std::array<FieldValue, fieldCount> fields;

    // Fields are numbered 1 to 7 as they stand in the file.
    FieldValue& field(int number) { return fields[static_cast<size_t>(number - 1)]; }
    const FieldValue& field(int number) const { return fields[static_cast<size_t>(number - 1)]; }
};

enum class RecordKind { Header, Closing, QuestionOrWrapUp };

// By exact comparison of field 1 as text: every character, case distinguished.
RecordKind kindOf(const TestRecord& record);
RecordKind kindOfText(const QString& field1);
// The same for field 1 as read but not yet given its value, comparing its bytes with the
// markers' bytes in the file's encoding, so that a question's text need not be decoded.
RecordKind kindOfField(const RawField& field1, InputFile& in);

// Reads fields 1 to 7 in turn. When the file ends part-way, the fields read so far have
// their new values, the others keep theirs, and the read fails.
bool readRecord(InputFile& in, TestRecord& record);
bool readRecord(SequentialFiles& files, int number, TestRecord& record);

// Groups of seven fields read until the end of the file; a group cut short counts.
int countRecords(InputFile& in);
// Records less the header, wrap-up and closing records: -3 for an empty file.
inline int questionCountOf(int recordCount) {
    return recordCount - 3;
}

} // namespace orvista
