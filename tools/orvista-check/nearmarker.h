#pragma once
// A first field that the program takes for a question although the author probably meant a
// marker: the same letters in another case, with other blanks or with quotes inside.

#include <QString>

namespace orvista {

class InputFile;
struct RawField;

// The marker that field 1 of a question record nearly matches, or nullptr. Decodes the
// field only when its bytes leave a match possible.
const QString* nearlyMatchedMarker(const RawField& field1, InputFile& in);

} // namespace orvista
