#include "tablewriter.h"

#include "platform/files/ansitext.h"

#include <QStringList>

namespace orvista {

namespace {

// Quoted where a spreadsheet would otherwise split the cell: at a quote, a line break, or
// any of the three separators that spreadsheets guess from (a Russian locale splits at the
// semicolon, and Calc ticks the tab too on first use).
QString quotedCell(QString value) {
    static const QString special = QStringLiteral("\",;\t\n\r");
    bool quote = false;
    for (const QChar c : special)
        quote = quote || value.contains(c);
    if (!quote)
        return value;
    value.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray line(const QStringList& cells) {
    QStringList written;
    for (const QString& cell : cells)
        written << quotedCell(cell);
    return written.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QStringList cellsOf(const TableRow& row) {
    QStringList cells;
    for (int c = 0; c < tableColumnCount; ++c) {
        const auto column = static_cast<TableColumn>(c);
        QString cell;
        if (!usesColumn(row.kind, column)) {
            cells << cell;
            continue;
        }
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
    QByteArray bytes = QByteArray(utf8Bom) + line(names);
    for (const TableRow& row : table.rows)
        bytes += line(cellsOf(row));
    return bytes;
}

} // namespace orvista
