#pragma once
// The part of the README written for test authors, turned into the text of a manual page, so
// that the page and the README say the same. The Markdown of that part is a small one:
// paragraphs, "###" headings, lists with "-", code blocks indented by four blanks, and
// `code`, **bold**, *italics* and [links](url) within lines.

#include <QString>

namespace orvista {

// The lines between "<!-- NAME: from here -->" and "<!-- NAME: to here -->"; empty, with the
// reason in `error`, when the README lacks either mark.
QString markedPart(const QString& readme, const QString& name, QString& error);

// Roff for the man(7) macros; it starts with a paragraph of its own.
QString markdownToRoff(const QString& markdown);

} // namespace orvista
