#pragma once
// How the program's messages quote a name: a file, a printer, a command.

#include <QString>

namespace orvista {

inline QString quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

} // namespace orvista
