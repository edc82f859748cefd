#pragma once
// Printing on the default printer (CUPS through QPrinter).

#include <QString>

class QWidget;

namespace orvista {

class WindowPrinter {
public:
    virtual ~WindowPrinter();

    // A picture of the widget's inside area, with the controls visible at that moment, as
    // one page. False with a plain Russian reason when there is no printer or the job fails.
    virtual bool printWindow(QWidget& widget, QString& error);
    // A text as a page (or pages) of plain type.
    virtual bool printText(const QString& text, QString& error);
};

} // namespace orvista
