#pragma once
// Test files made for the benchmarks, in Windows-1251 as authors write them: the header,
// questions with three scored options, the wrap-up record and the closing record.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvista::bench {

QByteArray generatedTest(int questions);
// As many questions as make a file of at least `bytes` bytes.
QByteArray generatedTestOfSize(qint64 bytes);
bool writeFile(const QString& path, const QByteArray& bytes);
// The same test as generatedTestOfSize, written as it is made: the benchmark's own peak memory,
// which a child started with posix_spawn() is charged with as well, stays small.
bool writeGeneratedTestOfSize(const QString& path, qint64 bytes);

} // namespace orvista::bench
