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
//  - Of a field longer than fieldByteLimit bytes only the first fieldByteLimit are kept; the
//    rest is passed over up to the field's end.

#include "testfile/fieldvalue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <span>

namespace orvista {

class InputFile;
class SequentialFiles;

// The most bytes of one field the reader keeps. A text box shows at most textCapacity
// (32,768) characters, which take at most 128 KiB even in UTF-8; a megabyte keeps every
// character any box can show with room to spare, while a file that is one huge line (a log,
// a binary) costs a few megabytes to read instead of its whole size, twice over once decoded.
inline constexpr qsizetype fieldByteLimit = 1024 * 1024;

// Reads the next field; nullopt at the end of the file (nothing left to read) or when the
// file cannot be read further.
std::optional<FieldValue> readField(InputFile& in);

// A field as the reader finds it, before it is given a value: for a caller that must know
// where each field stands and decodes only the few it needs.
struct RawField {
    // The text between the quotes, or the bare field less its blanks: in the file's read
    // buffer, or in `storage` for a field gathered across refills. Valid until the file is
    // read further; keep() makes it last.
    QByteArrayView bytes;
    QByteArray storage;
    bool quoted = false;     // began with a double quote
    qint64 start = 0;        // file offset of its first byte, leading blanks included
    qint64 contentStart = 0; // ... and after the leading blanks
    char first = 0;          // the byte there; 0 at the end of the file
    bool endsLine = false;   // ended by a line end (not a comma or the end of the file)
    bool overlong = false;   // its text ran past fieldByteLimit: `bytes` holds only the start

    // Copies the bytes into `storage`, so that they outlast the next read.
    void keep() {
        if (bytes.data() != storage.constData()) {
            storage = bytes.toByteArray();
            bytes = storage;
        }
    }
};
enum class FieldBytes { Kept, Dropped };
// The next field, as readField would read it; false where readField gives nullopt, and
// `field` is then as it was. With FieldBytes::Dropped its bytes are not collected (and
// `bytes` stays empty), for a field whose place alone matters.
bool readRawField(InputFile& in, RawField& field, FieldBytes bytes = FieldBytes::Kept);
// The next fields.size() fields when they and their terminators lie in the read buffer
// already, each read as readRawField reads it, their bytes views into the buffer: true, and
// the file past them. False, with nothing read, when one of them goes on past the buffer or
// past fieldByteLimit, or the file ends first: read them one by one then. For a caller that
// takes a record at a time and copies nothing.
bool readFieldsInBuffer(InputFile& in, std::span<RawField> fields);
// The value readField gives for that field.
FieldValue valueOf(const RawField& field, InputFile& in);
// Passes over the next field without decoding it; false where readField gives nullopt.
bool skipField(InputFile& in);

// The same on a numbered file; nullopt / false when the number is not open for input.
std::optional<FieldValue> readField(SequentialFiles& files, int number);

} // namespace orvista
