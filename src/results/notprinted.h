#pragma once
// What a results window says when its printout failed, whichever window printed: the same
// first line, then the print service's reason.

#include <QString>

namespace orvista {

inline QString notPrintedMessage(const QString& reason) {
    return QStringLiteral("Результат не напечатан.\n%1").arg(reason);
}

} // namespace orvista
