#pragma once
// F10 opens a window's menu bar at its first menu, as on the desktops the program's users
// know, so that every menu is reached from the keyboard; the arrows and the access keys
// take it on from there.

class QMenuBar;

namespace orvista {

// For as long as the menu bar lives, while its window is active.
void openMenuBarOnF10(QMenuBar& bar);

} // namespace orvista
