#pragma once
// A start-up timing aid: with ORVISTA_QUIT_AFTER_FIRST_FRAME=1 in the environment the program
// quits as soon as its main window has painted for the first time, so a benchmark can time a
// whole start, from launching the process to the first frame, and its peak memory. Unset, it
// installs nothing and costs one environment look-up.

class QWidget;

namespace orvista {

inline constexpr char quitAfterFirstFrameVariable[] = "ORVISTA_QUIT_AFTER_FIRST_FRAME";

// Watches the window when the variable asks for it; the watcher goes with the window.
void quitAfterFirstFrameIfAsked(QWidget* window);

} // namespace orvista
