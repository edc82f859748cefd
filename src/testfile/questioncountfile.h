#pragma once
// "tempa": the scratch file that carries the question count of the test last picked in the
// chooser to the runner. One line: a blank or a minus sign, the digits, a blank, CR LF.
//
// Two copies of the program working in one folder share the name. Each stands by the count
// it wrote itself: while another copy's pick or results window has rewritten or removed the
// file, the count this copy wrote is read instead, and this copy's results window removes
// only a file it wrote. For a single copy the file is all there is.

#include "testfile/fieldvalue.h"

#include <QString>
#include <optional>

namespace orvista {

class SequentialFiles;

class QuestionCountFile {
public:
    // The bare name, so it resolves against the current folder.
    static inline const QString fileName = QStringLiteral("tempa");

    // " 12 " for 12, "-3 " for -3.
    static QString format(int count);
    // Writes under the lowest free number, which is returned (0 when the write failed). A
    // link of the name is replaced by the file, and nothing is written where it leads.
    static int write(SequentialFiles& files, int count);
    // The first field, read under its own number; nullopt when the file is absent or empty.
    static std::optional<FieldValue> read(SequentialFiles& files);
    // Deletes the file, unless another copy of the program has written it since this one did.
    static bool remove(SequentialFiles& files);
};

} // namespace orvista
