/*
 * Turns a spreadsheet's bytes into rows of cells in three passes: the bytes are decoded to one
 * string, the string's header row is scanned for its separator, and a state machine splits the
 * whole string with that separator. The splitter keeps a reference to the string, so the string
 * has to outlive it. When the text ends inside a quoted cell, the table carries an error message
 * together with the rows finished before that one.
 */
#include "csvdialect.h"

#include "platform/files/ansitext.h"

#include <QStringDecoder>
#include <array>

namespace orvista {

namespace {

constexpr char utf16LittleEndianBom[] = "\xFF\xFE";
constexpr char utf16BigEndianBom[] = "\xFE\xFF";
constexpr qsizetype utf8BomSize = sizeof utf8Bom - 1;
// sizeof counts the literal's terminating zero as well, so one is taken off: 2 bytes here, not 3.
constexpr qsizetype utf16BomSize = sizeof utf16LittleEndianBom - 1;

QString decode(QByteArrayView bytes, CsvEncoding& encoding) {
    if (bytes.startsWith(QByteArrayView(utf8Bom))) {
        encoding = CsvEncoding::Utf8;
        return QString::fromUtf8(bytes.sliced(utf8BomSize));
    }
    for (const auto& [bom, kind] : {std::pair{utf16LittleEndianBom, QStringConverter::Utf16LE},
                                    std::pair{utf16BigEndianBom, QStringConverter::Utf16BE}}) {
        if (bytes.startsWith(QByteArrayView(bom))) {
            encoding = CsvEncoding::Utf16;
            QStringDecoder decoder(kind);
            return decoder.decode(bytes.sliced(utf16BomSize));
        }
    }
    // Without a mark: what is well-formed UTF-8 is taken for it, anything else for the code
    // page a spreadsheet on a Russian Windows saves in.
    Utf8Sniffer sniffer;
    sniffer.feed(bytes);
    if (sniffer.isUtf8()) {
        encoding = CsvEncoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    encoding = CsvEncoding::Windows1251;
    return decodeAnsi(bytes);
}

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The separator the header row holds most of outside quotes; a comma where it holds none.
QChar headerSeparator(const QString& text) {
    static const std::array<QChar, 3> candidates = {QLatin1Char(','), QLatin1Char(';'),
                                                    QLatin1Char('\t')};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it as it was. In "a,b";c;d the comma
        // is inside quotes and isn't counted, and the semicolon wins by 2 to 0.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && isLineBreak(c))
            break;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (!quoted && c == candidates[i])
                ++counts[i];
    }
    size_t best = 0;
    // Only a higher count replaces the best, so a tie goes to the earlier candidate: one comma and
    // one semicolon give a comma.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

// Good for one call of rows(), since finished rows pile up in the object. A character goes into
// the open cell, a separator moves that cell to the open row, and a line break outside quotes
// moves the row to the result.
class Splitter {
public:
    Splitter(const QString& text, QChar separator) : text_(text), separator_(separator) {}

    QList<CsvRow> rows(QString& error) {
        for (qsizetype i = 0; i < text_.size(); ++i) {
            const QChar c = text_.at(i);
            const bool crlf = c == QLatin1Char('\r') && i + 1 < text_.size() &&
                              text_.at(i + 1) == QLatin1Char('\n');
            if (quoted_) {
                if (c == QLatin1Char('"') && i + 1 < text_.size() &&
                    text_.at(i + 1) == QLatin1Char('"')) {
                    // Of a doubled quote one is kept and the other skipped, so "a""b" is read as
                    // a"b.
                    cell_ += c;
                    ++i;
                } else if (c == QLatin1Char('"')) {
                    quoted_ = false;
                } else if (isLineBreak(c)) {
                    cell_ += QLatin1Char('\n');
                    i += crlf ? 1 : 0;
                } else {
                    cell_ += c;
                }
            } else if (c == QLatin1Char('"') && cell_.isEmpty() && !wasQuoted_) {
                quoted_ = wasQuoted_ = true;
            } else if (c == separator_) {
                endCell();
            } else if (isLineBreak(c)) {
                endRow();
                i += crlf ? 1 : 0;
            } else {
                // A quote inside a bare cell, or text after a closing quote, is kept as it
                // stands, as spreadsheets do.
                cell_ += c;
            }
        }
        // A last row without a line break still has to be closed here. Text ending in a line break
        // leaves nothing open and adds no empty row, while "a," still gets its empty second cell,
        // and a final "" counts as a cell because of wasQuoted_.
        if (quoted_)
            error = QStringLiteral("строка %1: кавычка, открытая в этой строке, не закрыта до "
                                   "конца файла")
                        .arg(rows_.size() + 1);
        else if (!cell_.isEmpty() || wasQuoted_ || !row_.isEmpty())
            endRow();
        return rows_;
    }

private:
    void endCell() {
        row_ << cell_;
        cell_.clear();
        wasQuoted_ = false;
    }
    // A blank line becomes a row with one empty cell, and a line break inside quotes starts no
    // row, so the numbers keep to the spreadsheet's rows rather than to lines of text.
    void endRow() {
        endCell();
        rows_.append({int(rows_.size()) + 1, row_});
        row_.clear();
    }

    const QString& text_;
    const QChar separator_;
    QList<CsvRow> rows_;
    QStringList row_;
    QString cell_;
    bool quoted_ = false;
    bool wasQuoted_ = false; // the cell began with a quote
};

} // namespace

CsvTable readCsv(QByteArrayView bytes) {
    CsvTable table;
    const QString text = decode(bytes, table.encoding);
    table.separator = headerSeparator(text);
    table.rows = Splitter(text, table.separator).rows(table.error);
    return table;
}

} // namespace orvista
