#pragma once
// Lines and columns of byte offsets in a file, worked out in one pass over it once the
// offsets are known, so that reading the records need not count lines.

#include "platform/files/ansitext.h"

#include <QList>
#include <QString>

namespace orvista {

struct TextPosition {
    qint64 line = 0;   // 1-based
    qint64 column = 0; // 1-based, in characters
};

// Lines end with CR LF, LF or CR, as for the reader; a UTF-8 mark at the start of the file
// takes no column. Offsets past the end of the file, or in a file that cannot be read, get
// line 0.
QList<TextPosition> positionsOf(const QString& path, TextEncoding encoding,
                                const QList<qint64>& offsets);

} // namespace orvista
