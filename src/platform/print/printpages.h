#pragma once
// The pages the program prints, drawn as a PDF at once, before anything is asked of the
// print service: a picture of a window as it looks at that moment, or a text.

#include <QPageLayout>
#include <QString>

class QIODevice;
class QWidget;

namespace orvista {

// Every page: the system's paper (A4; Letter where the locale measures in inches), upright,
// with margins any printer can print into. The print service fits it to the paper of the
// queue where that differs.
QPageLayout printPageLayout();

// The widget's inside area, with the controls visible at that moment, as the top of the
// first page: drawn through the PDF's own painter, so that its text stays text and its
// lines stay lines at any size; scaled to the width (or height) of the printable area,
// keeping its proportions, at the top and centred across. A selection in its text boxes is
// not drawn. Each text box is drawn from its beginning, and what it cannot show follows
// below the picture, on further pages as needed (see textcontinuation.h), so that its whole
// text is on paper. False when nothing could be drawn.
bool writeWindowPdf(QWidget& widget, const QString& title, QIODevice& out);

// The text as a page (or pages) of plain type.
bool writeTextPdf(const QString& text, const QString& title, QIODevice& out);

} // namespace orvista
