/*
 * Reads the document's raw text, where U+2029 parts the paragraphs, and makes each '\n'.
 */
#include "platform/widgets/plaintext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace orvista {

QString plainTextOf(const QPlainTextEdit& edit) {
    QString text = edit.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace orvista
