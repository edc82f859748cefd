#include "textpositions.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace orvista {

QList<TextPosition> positionsOf(const QString& path, TextEncoding encoding,
                                const QList<qint64>& offsets) {
    QList<TextPosition> out(offsets.size());
    // Each offset with its place in the list, in file order.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(static_cast<size_t>(offsets.size()));
    for (qsizetype i = 0; i < offsets.size(); ++i)
        order.emplace_back(offsets[i], i);
    std::sort(order.begin(), order.end());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    constexpr qint64 chunkSize = 256 * 1024;
    std::vector<char> chunk(static_cast<size_t>(chunkSize));
    qint64 chunkStart = 0;
    qint64 got = file.read(chunk.data(), chunkSize);
    const bool bom = got >= 3 && std::memcmp(chunk.data(), utf8Bom, 3) == 0;

    qint64 offset = 0;           // of the next byte to look at
    qint64 line = 1;             // the line that byte is on
    qint64 column = bom ? 0 : 1; // ... and its column
    bool afterCr = false;        // the byte before was a CR
    for (const auto& [wanted, index] : order) {
        while (offset < wanted && got > 0) {
            if (offset == chunkStart + got) {
                chunkStart += got;
                got = file.read(chunk.data(), chunkSize);
                continue;
            }
            const char c = chunk[static_cast<size_t>(offset - chunkStart)];
            const bool pairedLf = afterCr && c == '\n'; // the second half of CR LF
            afterCr = c == '\r';
            ++offset;
            if (pairedLf)
                continue;
            if (c == '\r' || c == '\n') {
                ++line;
                column = 1;
            } else if (encoding == TextEncoding::Windows1251 ||
                       (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column;
            }
        }
        if (offset == wanted)
            out[index] = {line, std::max<qint64>(column, 1)};
    }
    return out;
}

} // namespace orvista
