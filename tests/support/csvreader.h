#pragma once
// Reads a CSV file strictly as the journal of saved results is written, so that a row
// broken in two, a stray quote or a bare line break shows as an error rather than being
// read round: RFC 4180, UTF-8 after a byte-order mark, a row ended by CR LF outside quotes,
// a field either quoted or holding neither quote nor line break, "" a quote inside quotes.

#include "platform/files/ansitext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvista::testsupport {

struct Csv {
    QList<QStringList> rows;
    QString error; // empty when the bytes are well-formed
};

inline Csv parseCsv(const QByteArray& bytes) {
    Csv csv;
    if (!bytes.startsWith(orvista::utf8Bom)) {
        csv.error = QStringLiteral("no byte-order mark");
        return csv;
    }
    const QString text = QString::fromUtf8(bytes.mid(qsizetype(sizeof orvista::utf8Bom - 1)));
    QStringList row;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted) {
                csv.error = QStringLiteral("a quote inside an unquoted field at %1").arg(i);
                return csv;
            }
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text.at(i + 1) == QLatin1Char('\n')) {
            row << field;
            csv.rows << row;
            row.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            csv.error = QStringLiteral("a line break outside quotes at %1").arg(i);
            return csv;
        } else {
            if (wasQuoted) {
                csv.error = QStringLiteral("text after a closing quote at %1").arg(i);
                return csv;
            }
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !row.isEmpty())
        csv.error = QStringLiteral("the last row has no end");
    return csv;
}

} // namespace orvista::testsupport
