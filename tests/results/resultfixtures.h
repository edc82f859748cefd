#pragma once
// Files the results tests lay out before they drive a window: saved results and tests,
// byte for byte.

#include "platform/ansitext.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace orvista::testsupport {

inline QByteArray ansi(const QString& text) {
    QByteArray bytes;
    encodeAnsi(text, bytes);
    return bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

} // namespace orvista::testsupport
