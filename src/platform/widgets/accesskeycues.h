#pragma once
// The menus' access keys are underlined only while Alt is held, as on the desktops the
// program's users know: the captions look as they always have, and Alt shows which letter
// opens what. The keys work whether shown or not.

namespace orvista {

// Wraps the application's style once; later calls change nothing.
void underlineAccessKeysWhileAltHeld();

} // namespace orvista
