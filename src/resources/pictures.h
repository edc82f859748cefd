#pragma once
// The program's pictures as the windows show them: drawn from their SVG sources while the
// program is built, at every size a window asks for (see CMakeLists.txt beside this file), so
// that a start neither loads the SVG renderer nor decodes an image.

#include <QIcon>
#include <QStringView>

namespace orvista {

// The picture of that name ("folder" for icons/folder.svg) at each size it was drawn at; a
// size in between is scaled from the nearest. Null for a name that was not drawn.
QIcon rasterisedPicture(QStringView name);

} // namespace orvista
