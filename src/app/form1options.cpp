/*
 * Finds the answer options by number and changes their caption and selection, so callers such as
 * the test view need not know the buttons themselves.
 */
#include "app/form1options.h"

#include "app/form1.h"

#include <QRadioButton>

namespace orvista {

QRadioButton* optionButton(const Form1& form, int option) {
    switch (option) {
    case 1:
        return form.Check1;
    case 2:
        return form.Check2;
    case 3:
        return form.Check3;
    default:
        break;
    }
    return nullptr;
}

void setOptionText(QRadioButton& button, const QString& caption) {
    button.setText(caption);
    button.setAccessibleName(caption.isEmpty() ? button.toolTip() : caption);
}

void clearSelection(QRadioButton& button) {
    button.setAutoExclusive(false);
    button.setChecked(false);
    // Turned back on last, so the next choice again clears the other options.
    button.setAutoExclusive(true);
}

} // namespace orvista
