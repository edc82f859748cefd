#pragma once
// What a text box holds, read back exactly: the result text is handed on and saved as the
// test file gave it.

#include <QString>

class QPlainTextEdit;

namespace orvista {

// The whole text, its line breaks as '\n' and every other character as it is (toPlainText()
// would turn no-break spaces into plain ones).
QString plainTextOf(const QPlainTextEdit& edit);

} // namespace orvista
