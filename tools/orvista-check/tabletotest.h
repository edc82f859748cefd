#pragma once
// A test file built from its table: the header record of each limits row, a record for each
// question and the wrap-up with the scores moved one record on (the scores of question k go
// into the record after it, as the program reads them), and the closing record with the four
// result texts. One record to a line, texts in quotes, lines ended by CR LF.

#include "platform/files/ansitext.h"
#include "testtable.h"

#include <QByteArray>
#include <QList>

namespace orvista {

struct BuiltTest {
    QByteArray bytes;
    QList<TableProblem> problems; // texts the file cannot hold; nothing is built then
};

BuiltTest testFileOf(const TestTable& table, TextEncoding encoding);

} // namespace orvista
