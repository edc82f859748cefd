#pragma once
// Seven consecutive fields of a test file; field 1 decides the kind of record.

#include "testfile/fieldvalue.h"
#include "testfile/formatrules.h"

#include <array>

namespace orvista {

class InputFile;
class SequentialFiles;

struct TestRecord {
    static constexpr int fieldCount = 7;
    std::array<FieldValue, fieldCount> fields;

    // Fields are numbered 1 to 7 as they stand in the file.
    FieldValue& field(int number) { return fields[static_cast<size_t>(number - 1)]; }
    const FieldValue& field(int number) const { return fields[static_cast<size_t>(number - 1)]; }
};

// By field 1, as kindOfText decides.
RecordKind kindOf(const TestRecord& record);

// Reads fields 1 to 7 in turn. When the file ends part-way, the fields read so far have
// their new values, the others keep theirs, and the read fails.
bool readRecord(InputFile& in, TestRecord& record);
bool readRecord(SequentialFiles& files, int number, TestRecord& record);

// Groups of seven fields read until the end of the file; a group cut short counts.
int countRecords(InputFile& in);

} // namespace orvista
