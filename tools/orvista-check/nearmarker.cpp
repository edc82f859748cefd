#include "nearmarker.h"

#include "platform/files/inputfile.h"
#include "testfile/fieldreader.h"
#include "testfile/testrecord.h"

#include <algorithm>

namespace orvista {

namespace {

QString normalised(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('"'));
    return s.simplified().toLower();
}

// Both markers, normalised, are Cyrillic letters and single spaces. So a text that holds
// an ASCII character other than a blank, a line end or a quote is no near miss (no ASCII
// character lowers to a Cyrillic one), nor is one with more Cyrillic letters than the longer
// marker. Most questions fail one of these at their first comma or question mark.
bool mayNearlyMatch(QByteArrayView bytes, InputFile& in) {
    bool sawNonAscii = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            if (b != ' ' && b != '"' && (b < '\t' || b > '\r'))
                return false;
        } else {
            sawNonAscii = true;
        }
    }
    if (!sawNonAscii)
        return false;
    // A Cyrillic letter is one byte from 0xC0 on in Windows-1251, and starts with 0xD0 or
    // 0xD1 in UTF-8; whatever else the field holds may be blanks.
    const bool utf8 = in.encoding() == TextEncoding::Utf8;
    qsizetype letters = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        letters += utf8 ? (b == 0xD0 || b == 0xD1) : b >= 0xC0;
    }
    return letters <= closingMarker.size();
}

} // namespace

const QString* nearMarker::nearlyMatched(const RawField& field1, InputFile& in) {
    if (!mayNearlyMatch(field1.bytes, in))
        return nullptr;
    const QString text = valueOf(field1, in).toText();
    for (const QString* marker : {&headerMarker, &closingMarker})
        if (text != *marker && normalised(text) == normalised(*marker))
            return marker;
    return nullptr;
}

} // namespace orvista
