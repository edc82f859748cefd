#pragma once
// The main window's layout: places and sizes in twips, relative to the client area (the
// fill's inside the progress strip), and the colours and fonts of its controls at load.

#include "platform/widgets/form.h"
#include "platform/widgets/widgetlook.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orvista::form1layout {

using Place = TwipRect;

// The client area's top-left corner on the screen and its size.
inline constexpr Place clientArea{2685, 2205, 6870, 4635};

inline constexpr Place label2{0, 0, 6855, 615};
inline constexpr Place command2{120, 0, 855, 615};
inline constexpr Place command4{2280, 0, 855, 615};
inline constexpr Place command6{4560, 0, 975, 615};
inline constexpr Place command7{5760, 0, 975, 615};
inline constexpr Place text1{0, 600, 6855, 975};
inline constexpr Place check1{0, 1560, 6855, 735};
inline constexpr Place check2{0, 2280, 6855, 735};
inline constexpr Place check3{0, 3000, 6855, 735};
inline constexpr Place command8{0, 3720, 6855, 615};
inline constexpr Place progressBar1{0, 4320, 6855, 375};
inline constexpr Place picFill{0, 0, 15, 575};

// Pictures of the toolbar buttons, in pixels.
inline constexpr QSize command2Picture{36, 32};
inline constexpr QSize command4Picture{33, 31};
inline constexpr QSize command6Picture{32, 32};
inline constexpr QSize command7Picture{32, 32};

inline const QColor formBack{255, 224, 192};
inline const QColor toolbarBack{255, 128, 0};
inline const QColor command8Back{255, 128, 128};
inline const QColor fillBack{0, 255, 0};

inline const QStringList& textFont = sansSerifFamilies;
inline constexpr double textPoints = 12;
inline const QStringList command8Font{QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")};
inline constexpr double command8Points = 20.25;

} // namespace orvista::form1layout
