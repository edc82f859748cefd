#pragma once
// Centres a window on the primary screen by what the user sees of it: the frame that a
// window manager draws, title bar and borders included. The frame is known only once the
// window manager has framed the window on screen, so the window is placed by its client area
// at once (all there is of it without a window manager) and by its frame as soon as that shows.

class QWidget;

namespace orvista {

void centreOnScreen(QWidget& window);

} // namespace orvista
