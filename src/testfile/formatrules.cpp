#include "testfile/formatrules.h"

#include "platform/files/ansitext.h"
#include "testfile/fieldreader.h"

#include <algorithm>

namespace orvista {

namespace {

QByteArray ansiBytes(const QString& text) {
    QByteArray bytes;
    encodeAnsi(text, bytes);
    return bytes;
}

// Every character of the markers takes one byte in Windows-1251 and two in UTF-8, and every
// byte of a field decodes to at least one character of its own (a malformed one to U+FFFD),
// so a field of another length in bytes, or one of ASCII bytes alone, decodes to no marker.
bool mayBeMarker(const QByteArray& bytes) {
    static const qsizetype lengths[] = {
        ansiBytes(headerMarker).size(), ansiBytes(closingMarker).size(),
        headerMarker.toUtf8().size(), closingMarker.toUtf8().size()};
    if (std::find(std::begin(lengths), std::end(lengths), bytes.size()) == std::end(lengths))
        return false;
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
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
    if (!mayBeMarker(field1.bytes))
        return RecordKind::QuestionOrWrapUp;
    return kindOfText(valueOf(field1, in).toText());
}

} // namespace orvista
