#pragma once
// "tempa": the scratch file that carries the question count of the test last picked in the
// chooser to the runner. One line: a blank or a minus sign, the digits, a blank, CR LF.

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
    // Writes under the lowest free number, which is returned (0 when the write failed).
    static int write(SequentialFiles& files, int count);
    // The first field, read under its own number; nullopt when the file is absent or empty.
    static std::optional<FieldValue> read(SequentialFiles& files);
    static bool remove();
};

} // namespace orvista
