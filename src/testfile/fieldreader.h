#pragma once
// The field syntax of test files.
//
//  - A comma or a line end ends a field; blanks and tabs around a field are not part of it.
//    CR LF, LF alone and CR alone each end a line.
//  - A field that begins with a double quote is a text up to the next double quote, commas
//    and line ends included. Characters between the closing quote and the next comma or line
//    end are ignored. A quote that never closes makes the rest of the file the text.
//  - Any other field runs to the next comma or line end: a number when it reads as one by
//    parseDecimal (so "1e3" and "0x10" are texts), empty when nothing is in it, else a text.
//  - Reading at the end of the file fails.

#include "testfile/fieldvalue.h"

#include <optional>

namespace orvista {

class InputFile;
class SequentialFiles;

// Reads the next field; nullopt at the end of the file (nothing left to read) or when the
// file cannot be read further.
std::optional<FieldValue> readField(InputFile& in);
// Passes over the next field without decoding it; false where readField gives nullopt.
bool skipField(InputFile& in);

// The same on a numbered file; nullopt / false when the number is not open for input.
std::optional<FieldValue> readField(SequentialFiles& files, int number);

} // namespace orvista
