#pragma once
// The table verbs of orvista-check: a test file written as a table for a spreadsheet
// (--table TABLE FILE), and a test file built from such a table and then checked
// (--from-table TABLE --write FILE), with their own options.

#include "platform/files/ansitext.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace orvista {

struct TableVerbOptions {
    QString table;      // --table
    QString fromTable;  // --from-table
    QString write;      // --write
    QString encoding;   // --encoding, as given
    bool force = false; // --force: an existing file may be replaced

    // Takes the option at args[i] (and its value, moving i on) when it is one of these.
    bool take(const QStringList& args, qsizetype& i);
    // What is wrong with these options beside the test files named; empty when nothing.
    QString error(const QStringList& files) const;
    bool any() const { return !table.isEmpty() || !fromTable.isEmpty(); }
};

// The usage lines of the table verbs, for --help.
QString tableVerbsUsage();

// Writes the table of the one test file named. What of the file it cannot hold as the file
// has it goes to `out` (unless quiet), a failure to `err`. Returns the exit status: 0
// written whole, 1 written with notes, 2 nothing written.
int writeTableOfTest(const TableVerbOptions& options, const QString& test, bool quiet,
                     QTextStream& out, QTextStream& err);

// Builds the test file from the table; false, with every problem found in the table on
// `err` and nothing written, when the table cannot become a test file.
bool buildTestFromTable(const TableVerbOptions& options, QTextStream& err);

} // namespace orvista
