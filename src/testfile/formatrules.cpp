#include "testfile/formatrules.h"

#include "testfile/fieldreader.h"

#include <algorithm>

namespace orvista {

RecordKind kindOfText(const QString& field1) {
    if (field1 == headerMarker)
        return RecordKind::Header;
    if (field1 == closingMarker)
        return RecordKind::Closing;
    return RecordKind::QuestionOrWrapUp;
}

RecordKind markerBytes::kindOfMarkerLengthField(const RawField& field1, InputFile& in) {
    // The markers are not ASCII, and a field that is (a number, say) never decodes to one.
    if (std::none_of(field1.bytes.begin(), field1.bytes.end(),
                     [](char c) { return (c & 0x80) != 0; }))
        return RecordKind::QuestionOrWrapUp;
    return kindOfText(valueOf(field1, in).toText());
}

} // namespace orvista
