#pragma once
// A first field that the program takes for a question although the author probably meant a
// marker: the same letters in another case, with other blanks or with quotes inside.

#include "testfile/fieldreader.h"

#include <QByteArrayView>
#include <QString>

namespace orvista {

class InputFile;

namespace nearMarker {

// Both markers, normalised, begin with «о» or «т», whatever the case. The first byte that is
// neither a blank, a line end nor a quote must begin one of those letters or a space that is
// not ASCII (a no-break space, say), in Windows-1251 or in UTF-8; most questions begin with
// another letter.
inline bool mayStart(QByteArrayView bytes) {
    for (const char c : bytes) {
        switch (static_cast<unsigned char>(c)) {
        case ' ':
        case '"':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            continue;
        case 0xCE: // О о Т т and the no-break space in Windows-1251
        case 0xEE:
        case 0xD2:
        case 0xF2:
        case 0xA0:
        case 0xD0: // the same letters and the spaces in UTF-8
        case 0xD1:
        case 0xC2:
        case 0xE1:
        case 0xE2:
        case 0xE3:
            return true;
        default:
            return false;
        }
    }
    return false;
}

const QString* nearlyMatched(const RawField& field1, InputFile& in);

} // namespace nearMarker

// The marker that field 1 of a question record nearly matches, or nullptr. Decodes the
// field only when its bytes leave a match possible.
inline const QString* nearlyMatchedMarker(const RawField& field1, InputFile& in) {
    return nearMarker::mayStart(field1.bytes) ? nearMarker::nearlyMatched(field1, in) : nullptr;
}

} // namespace orvista
