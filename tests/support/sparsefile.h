#pragma once
// A file of a given size that costs no disk: the bytes given at its start and its end, and
// between them a hole that reads as NUL bytes. For a file that is one line of a gigabyte.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvista::testsupport {

inline bool writeSparseFile(const QString& path, const QByteArray& start, qint64 size,
                            const QByteArray& end) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(start) == start.size() && file.resize(size - end.size()) &&
           file.seek(size - end.size()) && file.write(end) == end.size();
}

} // namespace orvista::testsupport
