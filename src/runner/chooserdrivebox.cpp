/*
 * Signals before the base class opens the list, so directly connected slots can refill it.
 */
#include "runner/chooserdrivebox.h"

namespace orvista {

void ChooserDriveBox::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

} // namespace orvista
