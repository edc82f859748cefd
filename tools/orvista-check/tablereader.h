#pragma once
// A test's table read back from what a spreadsheet saved: the columns found by their names in
// the header row, wherever the author moved them (columns of other names are the author's
// notes and are passed over), each row by what its first column says it is.

#include "csvdialect.h"
#include "testtable.h"

#include <QList>

namespace orvista {

struct ReadTable {
    TestTable table;
    QList<TableProblem> problems; // empty when the table can become a test file
};

ReadTable readTable(const CsvTable& csv);

} // namespace orvista
