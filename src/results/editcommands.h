#pragma once
// The Edit commands of the results window on a text control, in terms of selection start,
// selection length and text. Qt's text boxes hold a line break as one character.

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace orvista {

// The selection as plain text, its line breaks as '\n'.
QString selectedPlainText(const QPlainTextEdit& edit);
void replaceSelection(QPlainTextEdit& edit, const QString& text);
void selectAll(QPlainTextEdit& edit);

// Deletes in the text box that has the focus: the selection whole, or with nothing selected
// the character after the caret, a carriage return together with the line feed after it;
// nothing with the caret at the very end. With the focus on any other control (a button),
// or none, nothing changes.
void deleteInControl(QWidget* control);

} // namespace orvista
