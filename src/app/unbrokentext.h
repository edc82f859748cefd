#pragma once
// Text that no line break fits: a test file that is no test may put tens of thousands of
// characters without a blank or any other place to break into the question or an option.
// Breaking such a run at word boundaries first costs Qt a scan to the end of the run for every
// line, so the layout grows with the square of the run; broken anywhere it is laid out at
// once, in the very same lines, since a run with nowhere to break is broken anywhere anyway.

#include <QString>
#include <QStringView>

class QPlainTextEdit;

namespace orvista {

// Whether a line may break somewhere inside the text other than anywhere: after a blank or at
// a break the Unicode line-breaking rules allow. Line ends between paragraphs do not count.
bool hasLineBreakOpportunity(QStringView text);

// Gives the box its text, laid out in lines broken anywhere while the text has no other place
// to break, at word boundaries (or anywhere, where a word is wider than the box) otherwise.
// What is typed into the box later that gives it a place to break brings the usual mode back.
void setUnbrokenAwareText(QPlainTextEdit& box, const QString& text);

} // namespace orvista
