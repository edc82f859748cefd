#pragma once
// Test files made for the benchmarks, in Windows-1251 as authors write them: the header,
// questions with three scored options, the wrap-up record and the closing record.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvista::bench {

QByteArray generatedTest(int questions);
bool writeFile(const QString& path, const QByteArray& bytes);
// As many questions as make a file of at least `bytes` bytes, written as they are made: the
// benchmark's own peak memory, which a child started with posix_spawn() is charged with as
// well, stays small, and the page cache the timed reads meet is not crowded.
bool writeGeneratedTestOfSize(const QString& path, qint64 bytes);

} // namespace orvista::bench
