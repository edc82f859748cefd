#pragma once
// The CSV that spreadsheets write, whichever of their choices made it: UTF-8 with or without
// a byte-order mark, UTF-16 (Excel's "Unicode text"), or the Windows-1251 of a Russian
// Windows; comma, semicolon (Excel under a Russian locale) or tab between the cells; quotes
// by RFC 4180; rows ended by CR LF, LF or CR.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvista {

enum class CsvEncoding { Utf8, Utf16, Windows1251 };

struct CsvRow {
    int sheetRow = 0; // 1-based, as the spreadsheet numbers its rows
    QStringList cells;
};

struct CsvTable {
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator;
    QList<CsvRow> rows;
    QString error; // in Russian, with the row, when the text is not CSV
};

// Decodes the bytes and splits them into rows and cells, with the separator that the first
// row (the header row) holds most of outside quotes. Line breaks inside a cell come as LF.
CsvTable readCsv(QByteArrayView bytes);

} // namespace orvista
