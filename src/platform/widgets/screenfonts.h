#pragma once
// The screen fonts a user may pick for a result: the installed families that can write
// Russian text, each once, by the name a user knows it by.

#include <QStringList>

namespace orvista {

// In the font database's order. A family that two foundries ship (listed by Qt as
// "C059 [UKWN]" and "C059 [urw]") is one name, the plain one, which picks the family
// whichever foundry's files are used; families without Cyrillic letters (symbol and
// dingbat fonts) are left out, as a result in them would show as blanks.
QStringList screenFontNames();

} // namespace orvista
