#pragma once
// The results window's Cut: the one routine of its own code module.

class QPlainTextEdit;

namespace orvista::Module2 {

// Puts the selected text of the results window's text box on the clipboard as plain text,
// then removes it; with nothing selected the clipboard gets the empty text.
void CutToClipboard(QPlainTextEdit& Text1);

} // namespace orvista::Module2
