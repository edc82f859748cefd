#include "testfile/testrecord.h"

#include "platform/files/inputfile.h"
#include "platform/files/sequentialfiles.h"
#include "testfile/fieldcount.h"
#include "testfile/fieldreader.h"

#include <algorithm>
#include <limits>

namespace orvista {

namespace {

QByteArray ansiBytes(const QString& text) {
    QByteArray bytes;
    encodeAnsi(text, bytes);
    return bytes;
}

} // namespace

RecordKind kindOfText(const QString& field1) {
    if (field1 == headerMarker)
        return RecordKind::Header;
    if (field1 == closingMarker)
        return RecordKind::Closing;
    return RecordKind::QuestionOrWrapUp;
}

RecordKind kindOfField(const RawField& field1, InputFile& in) {
    static const QByteArray markers[2][2] = {{ansiBytes(headerMarker), ansiBytes(closingMarker)},
                                             {headerMarker.toUtf8(), closingMarker.toUtf8()}};
    const QByteArray& bytes = field1.bytes;
    const auto sized = [&](int encoding, int marker) {
        return bytes.size() == markers[encoding][marker].size();
    };
    // Most first fields are questions of another length; the markers are not ASCII, and
    // a field that is (a number, say) never decodes to one.
    if (!sized(0, 0) && !sized(0, 1) && !sized(1, 0) && !sized(1, 1))
        return RecordKind::QuestionOrWrapUp;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return RecordKind::QuestionOrWrapUp;
    const int encoding = in.encoding() == TextEncoding::Utf8 ? 1 : 0;
    if (bytes == markers[encoding][0])
        return RecordKind::Header;
    if (bytes == markers[encoding][1])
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
    const qint64 records = (countFields(in) + TestRecord::fieldCount - 1) / TestRecord::fieldCount;
    // A file of billions of commas must not wrap round to a negative count.
    return static_cast<int>(std::min<qint64>(records, std::numeric_limits<int>::max()));
}

} // namespace orvista
