#pragma once
// An icon made only when it is first drawn or measured. A menu bar asks its style for the
// picture of its overflow button as it is built, and the style reads it from image files,
// starting Qt's image readers on the way; the button shows only when the menus do not fit
// across the window, which in this program's windows they always do.

#include <QIcon>

#include <functional>

namespace orvista {

// `make` runs at most once, on the first use of the icon or of any copy of it.
QIcon deferredIcon(std::function<QIcon()> make);

} // namespace orvista
