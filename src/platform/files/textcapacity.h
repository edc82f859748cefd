#pragma once
// The most characters a text box or caption of the program takes. Far beyond any question,
// answer option or result, and few enough that a window stays responsive when a file that is
// no test (one long line of a binary or a log) lands in one: Qt's line breaking slows down
// with the square of a run of text that has no break in it, so a megabyte of such a run holds
// the window for minutes.

#include <QString>

namespace orvista {

inline constexpr qsizetype textCapacity = 32 * 1024;

// The text as a control holds it: its first textCapacity characters, never half a
// character.
inline QString withinTextCapacity(const QString& text) {
    if (text.size() <= textCapacity)
        return text;
    qsizetype length = textCapacity;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace orvista
