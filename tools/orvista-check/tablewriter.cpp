/*
 * Turns a table into the bytes of a CSV file: a byte-order mark, the column names, then one line
 * for each row. The header and the rows run over the same column numbers, which keeps them
 * aligned.
 */
#include "tablewriter.h"

#include "platform/files/ansitext.h"
#include "platform/files/spreadsheetrow.h"

#include <QStringList>

namespace orvista {

namespace {

QStringList cellsOf(const TableRow& row) {
    QStringList cells;
    for (int c = 0; c < tableColumnCount; ++c) {
        const auto column = static_cast<TableColumn>(c);
        QString cell;
        // A column this kind of row does not use still gets an empty cell, so later cells keep
        // their places.
        if (!usesColumn(row.kind, column)) {
            cells << cell;
            continue;
        }
        // From Caption1 on, captions and scores alternate: offset 3 is odd, so it takes scores[1].
        // The limits must be picked out before this parity test.
        const int i = c - static_cast<int>(TableColumn::Caption1);
        if (column == TableColumn::Kind)
            cell = rowKindName(row);
        else if (column == TableColumn::Text)
            cell = asCellText(row.text);
        else if (column >= TableColumn::Limit1)
            cell = numberCell(row.limits[size_t(c - static_cast<int>(TableColumn::Limit1))]);
        else if (i % 2 == 0)
            cell = asCellText(row.captions[size_t(i / 2)]);
        else
            cell = numberCell(row.scores[size_t(i / 2)]);
        cells << cell;
    }
    return cells;
}

} // namespace

QByteArray tableCsv(const TestTable& table) {
    QStringList names;
    for (int c = 0; c < tableColumnCount; ++c)
        names << columnName(static_cast<TableColumn>(c));
    QByteArray bytes = QByteArray(utf8Bom) + spreadsheetRow(names);
    for (const TableRow& row : table.rows)
        bytes += spreadsheetRow(cellsOf(row));
    return bytes;
}

} // namespace orvista
