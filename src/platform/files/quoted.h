#pragma once
// How the program's messages quote a name: a file, a printer, a command, a text of a test.

#include <QString>

namespace orvista {

// The marks a quoted name stands between, and the same in UTF-8 for text put together as
// bytes.
inline constexpr char16_t openingQuote = u'«';
inline constexpr char16_t closingQuote = u'»';
inline constexpr char openingQuoteUtf8[] = "\xC2\xAB";
inline constexpr char closingQuoteUtf8[] = "\xC2\xBB";

inline QString quoted(const QString& text) {
    return QChar(openingQuote) + text + QChar(closingQuote);
}

// The most characters of a name a message shows: a message box widens to its longest
// unbroken run, and a whole long file name would push the box off the screen.
inline constexpr qsizetype shownNameLength = 48;

// A long name with its middle left out («начало…конец»); a shorter one as it is.
inline QString shortened(const QString& name, qsizetype most = shownNameLength) {
    if (name.size() <= most)
        return name;
    const qsizetype kept = most - 1; // all but the ellipsis
    qsizetype head = kept / 2;
    qsizetype tailStart = name.size() - (kept - head);
    // Never half a character.
    if (name.at(head - 1).isHighSurrogate())
        --head;
    if (name.at(tailStart).isLowSurrogate())
        ++tailStart;
    return name.left(head) + QChar(u'…') + name.mid(tailStart);
}

// A name for a message, shortened and in quotes.
inline QString quotedName(const QString& name) {
    return quoted(shortened(name));
}

} // namespace orvista
