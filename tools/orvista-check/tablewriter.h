#pragma once
// A test's table as a spreadsheet opens it, in the conventions of the journal of saved
// results: UTF-8 with a byte-order mark, a header row, CR LF after each row, RFC 4180 quoting.

#include "testtable.h"

#include <QByteArray>

namespace orvista {

QByteArray tableCsv(const TestTable& table);

} // namespace orvista
