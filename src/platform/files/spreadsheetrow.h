#pragma once
// A row of a CSV file that spreadsheets open as the program meant it: the journal of saved
// results and the checker's tables of tests are both written this way.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace orvista {

// The cells joined by commas and ended by CR LF, in UTF-8 (RFC 4180). A cell is quoted where
// a spreadsheet would otherwise split it: at a quote, a line break, or any of the three
// separators spreadsheets guess from (a Russian locale splits at the semicolon, and Calc's
// text import ticks the tab as well on first use).
QByteArray spreadsheetRow(const QStringList& cells);

// Whether a cell beginning with this character is taken for a formula by a spreadsheet: "=",
// "+", "-", "@", a tab or a line break.
inline bool startsFormula(QChar first) {
    static const QString formulaStart = QStringLiteral("=+-@\t\r\n");
    return formulaStart.contains(first);
}

} // namespace orvista
