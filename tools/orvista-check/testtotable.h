#pragma once
// A test file turned into its table, as the program reads the file: every record up to the
// closing one, each question's options beside the scores they count for.

#include "testtable.h"

#include <QStringList>

namespace orvista {

struct TableOfTest {
    bool readable = true;
    QString error; // in Russian, when the file could not be read
    TestTable table;
    // What of the file the table does not hold as the file has it, in Russian: records
    // after the closing one, a score that is not a number, a record cut short.
    QStringList notes;
};

TableOfTest tableOfTest(const QString& path);

} // namespace orvista
