/*
 * Cuts by chaining two shared edit helpers around the clipboard.
 */
#include "results/module2.h"

#include "results/editcommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace orvista::Module2 {

void CutToClipboard(QPlainTextEdit& Text1) {
    // Copy first: the replacement below removes the selection.
    QGuiApplication::clipboard()->setText(selectedPlainText(Text1));
    replaceSelection(Text1, QString());
}

} // namespace orvista::Module2
