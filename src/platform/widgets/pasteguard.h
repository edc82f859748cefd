#pragma once
// A paste into any text control of the program inserts the clipboard's text, and only when
// there is some: Ctrl+V, Shift+Insert, the context menu's Paste and, where the system has a
// selection, the middle button. Under X11 the clipboard belongs to whichever program copied
// last; in a fresh session nobody owns it, Qt 6.4 then hands a text box no data at all and
// the box dies on it, while a line edit replaces its selection with nothing. Installed once
// on the application, the guard reaches every editable QPlainTextEdit, QTextEdit and
// QLineEdit, the line edits of Qt's own input boxes among them.

#include <QObject>

namespace orvista {

class PasteGuard : public QObject {
    Q_OBJECT
public:
    // Watches the whole application for as long as the guard lives.
    explicit PasteGuard(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvista
