#include "testfile/testrecord.h"

#include "platform/inputfile.h"
#include "platform/sequentialfiles.h"
#include "testfile/fieldreader.h"

namespace orvista {

RecordKind kindOfText(const QString& field1) {
    if (field1 == headerMarker)
        return RecordKind::Header;
    if (field1 == closingMarker)
        return RecordKind::Closing;
    return RecordKind::QuestionOrWrapUp;
}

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
    return in && readRecord(*in, record);
}

int countRecords(InputFile& in) {
    int records = 0;
    while (!in.atEnd()) {
        for (int i = 0; i < TestRecord::fieldCount; ++i)
            if (!skipField(in))
                break;
        ++records;
        if (in.readFailed())
            break;
    }
    return records;
}

} // namespace orvista
