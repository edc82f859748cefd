#pragma once
// The journal of saved results: one row for each result saved, in "journal.csv" in the
// folder the result is saved in, as spreadsheets read it (RFC 4180 quoting, UTF-8 with a
// byte-order mark, CR LF after each row, a header row at the top).
//
// Several copies of the program, on several machines, may save into one shared folder at
// once: a row is appended under an exclusive lock on the whole file (fcntl, which holds on
// network disks too) with one write, and taken back when it could not be written whole.
// Earlier rows are never rewritten. A row left broken by a copy that died while writing it
// is closed before the next row, so that it swallows nothing after it.

#include "testfile/resultoutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orvista::ResultJournal {

inline const QString fileName = QStringLiteral("journal.csv");

struct Row {
    QDateTime savedAt; // written as local time, ISO 8601
    QString savedName; // the name the result was saved under, as typed
    ResultOutcome outcome;
    QString text; // the result text saved
};

// The journal of the folder.
QString pathIn(const QString& folder);

// Appends the row to the folder's journal, with the header row first when the journal is
// new or empty. False with the reason, in Russian, when the row was not written; the
// journal is then as it was.
bool append(const QString& folder, const Row& row, QString& error);

// The header row and a row as the journal holds them, each ended by CR LF. Line breaks
// inside a field are written as LF alone: CR LF stands only at the end of a row.
QByteArray headerLine();
QByteArray rowLine(const Row& row);

} // namespace orvista::ResultJournal
