#pragma once
// The rules of the test-file format that the program's press and the checker both apply:
// what kind a record is, which field holds what, which answer a record's scores count for,
// and how records count into questions. Both call these and keep no copy of their own, so
// that what the checker tells an author is what the program will do.

#include "testfile/fieldreader.h"

#include <QString>
#include <string_view>

namespace orvista {

class InputFile;

// The marker texts of field 1, compared exactly: every character, case distinguished.
inline constexpr std::u8string_view headerMarkerUtf8 = u8"Ответ";
inline constexpr std::u8string_view closingMarkerUtf8 = u8"Теперь можно нажать Ответ";
inline const QString headerMarker = QString::fromUtf8(
    reinterpret_cast<const char*>(headerMarkerUtf8.data()), qsizetype(headerMarkerUtf8.size()));
inline const QString closingMarker = QString::fromUtf8(
    reinterpret_cast<const char*>(closingMarkerUtf8.data()), qsizetype(closingMarkerUtf8.size()));

enum class RecordKind { Header, Closing, QuestionOrWrapUp };

// The kind of a record by field 1 as text (empty gives the empty text, a number its decimal
// form): the header marker, the closing marker or anything else.
RecordKind kindOfText(const QString& field1);

namespace markerBytes {

// Each character of the markers takes one byte in Windows-1251 and two in UTF-8, a blank one
// in both; and each byte of a field decodes to a character of its own (a malformed one to
// U+FFFD). So a field of another length in bytes than a marker's decodes to no marker.
constexpr qsizetype inWindows1251(std::u8string_view utf8) {
    qsizetype characters = 0;
    for (const char8_t c : utf8)
        characters += (c & 0xC0) != 0x80;
    return characters;
}
constexpr bool markerLength(qsizetype bytes) {
    return bytes == inWindows1251(headerMarkerUtf8) || bytes == inWindows1251(closingMarkerUtf8) ||
           bytes == qsizetype(headerMarkerUtf8.size()) ||
           bytes == qsizetype(closingMarkerUtf8.size());
}
RecordKind kindOfMarkerLengthField(const RawField& field1, InputFile& in);

} // namespace markerBytes

// The kind of a record by field 1 as read but not yet given its value: decided by kindOfText
// on the field's decoded text, and at once for the many fields that cannot be a marker, so
// that a question's text need not be decoded to be told from a marker.
inline RecordKind kindOfField(const RawField& field1, InputFile& in) {
    if (!markerBytes::markerLength(field1.bytes.size()))
        return RecordKind::QuestionOrWrapUp;
    return markerBytes::kindOfMarkerLengthField(field1, in);
}

// The fields of a record, numbered 1 to 7 as they stand in the file.
namespace RecordField {

inline constexpr int kind = 1; // the marker, or the text of a question or wrap-up screen
inline constexpr int options = 3;
inline constexpr int bandLimits = 5;
inline constexpr int resultTexts = 4;

// A question or wrap-up record: option 1 to 3's caption and the score of the answer given
// on the screen before (see ScoreShift), caption and score side by side.
constexpr int optionCaption(int option) {
    return 2 * option;
}
constexpr int optionScore(int option) {
    return 2 * option + 1;
}
// The header record: the limits of the score bands, 1 to 5, in fields 3 to 7 (field 2 is
// read and not used).
constexpr int bandLimit(int limit) {
    return limit + 2;
}
// The closing record: result texts 1 to 4 in fields 2 to 5 (6 and 7 are read and not used).
constexpr int resultText(int result) {
    return result + 1;
}

} // namespace RecordField

// Reading a question or wrap-up record puts its screen up and scores the answer given on the
// screen before with this record's score fields; a header or closing record takes its values
// and leaves the screen and the answer on it as they are.
constexpr bool showsNextScreen(RecordKind kind) {
    return kind == RecordKind::QuestionOrWrapUp;
}

// Which answer the scores of each record count for, record by record in file order, as the
// press scores them: the scores for question k stand in the next question or wrap-up record,
// those of the first such record count only for an option chosen before the test starts,
// and the last screen before the closing record (the wrap-up) is never scored. Header records
// do not break the chain; nothing after the closing record counts, the result being shown.
class ScoreShift {
public:
    static constexpr int noAnswer = -1;
    static constexpr int beforeStart = 0;

    // The next record in file order. Returns the question (1, 2, ...) whose answer its
    // scores count for, beforeStart, or noAnswer for a record whose scores are not added.
    int next(RecordKind kind) {
        if (closed_ || !showsNextScreen(kind)) {
            closed_ = closed_ || kind == RecordKind::Closing;
            return noAnswer;
        }
        return shown_++;
    }

    // Once the closing record has been read: the questions answered, the screens shown less
    // the wrap-up.
    bool closed() const { return closed_; }
    int questions() const { return shown_ > 0 ? shown_ - 1 : 0; }

private:
    int shown_ = 0; // question and wrap-up records read
    bool closed_ = false;
};

// The records of a file that are not questions: the header, the wrap-up and the closing one.
inline constexpr int recordsBesideQuestions = 3;
// Records less those three: what the chooser shows and writes to "tempa"; -3 for an empty file.
constexpr int questionCountOf(int recordCount) {
    return recordCount - recordsBesideQuestions;
}
// In a file of n questions the wrap-up record is record n + wrapUpOffset (the header stands
// before the questions): the press's progress total, at which the strip is full.
inline constexpr int wrapUpOffset = 2;

} // namespace orvista
