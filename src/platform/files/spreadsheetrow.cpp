/*
 * Builds one CSV line: cells that need it are quoted, then all are joined and encoded as UTF-8.
 */
#include "platform/files/spreadsheetrow.h"

namespace orvista {

namespace {

QString quotedCell(QString value) {
    static const QString special = QStringLiteral("\",;\t\n\r");
    bool quote = false;
    for (const QChar c : special)
        quote = quote || value.contains(c);
    if (!quote)
        return value;
    // Inner quotes are doubled before the outer pair goes on, so a"b ends up as "a""b".
    value.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

QByteArray spreadsheetRow(const QStringList& cells) {
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells)
        written << quotedCell(cell);
    return written.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace orvista
