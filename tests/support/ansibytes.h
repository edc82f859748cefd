#pragma once
// Text as the program's files hold it: Windows-1251 bytes, made by the program's own
// encoder. A fixture with a character the code page lacks is a mistake in the test.

#include "platform/files/ansitext.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvista::testsupport {

inline QByteArray ansi(const QString& text) {
    QByteArray bytes;
    if (!encodeAnsi(text, bytes))
        qFatal("ansi(): Windows-1251 has no character for part of \"%s\"", qPrintable(text));
    return bytes;
}

} // namespace orvista::testsupport
