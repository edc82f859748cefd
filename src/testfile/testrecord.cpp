/*
 * Reads test records as groups of seven fields, from an input or through a file number, and works
 * out the record count from the total number of fields.
 */
#include "testfile/testrecord.h"

#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"
#include "testfile/fieldcount.h"
#include "testfile/fieldreader.h"

#include <algorithm>
#include <limits>

namespace orvista {

RecordKind kindOf(const TestRecord& record) {
    return kindOfText(record.field(1).toText());
}

bool readRecord(InputFile& in, TestRecord& record) {
    for (FieldValue& field : record.fields) {
        auto value = readField(in);
        if (!value)
            return false;
        field = std::move(*value);
    }
    return true;
}

bool readRecord(SequentialFiles& files, int number, TestRecord& record) {
    InputFile* in = files.input(number);
    // A null input for the number makes the read fail and leaves the record untouched.
    return in && readRecord(*in, record);
}

int countRecords(InputFile& in) {
    // Adding six rounds the division up: 15 fields give 21 / 7 = 3 records, 14 give 2.
    const qint64 records = (countFields(in) + TestRecord::fieldCount - 1) / TestRecord::fieldCount;
    // A file of billions of commas must not wrap round to a negative count.
    return static_cast<int>(std::min<qint64>(records, std::numeric_limits<int>::max()));
}

} // namespace orvista
