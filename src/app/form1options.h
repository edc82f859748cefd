#pragma once
// The three answer options of the main window, one exclusive group.

#include <QString>

class QRadioButton;

namespace orvista {

class Form1;

// Check1 to Check3 by number; nullptr outside 1 to 3 or while the window is unloaded.
QRadioButton* optionButton(const Form1& form, int option);
// The caption, and the name a screen reader gives: the caption, or while there is none the
// option's tool tip.
void setOptionText(QRadioButton& button, const QString& caption);
// An exclusive group does not let a selected option be cleared on its own.
void clearSelection(QRadioButton& button);

} // namespace orvista
