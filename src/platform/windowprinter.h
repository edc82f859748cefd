#pragma once
// Printing on a CUPS printer, the system's default one unless a queue is named: a picture
// of a window as one page, or a text as pages of plain type.
//
// The pages are drawn into a PDF and handed to CUPS with `lp`, whose answer says whether
// the queue took the job; QPrinter's own CUPS engine drops a refused job without a word.

#include <QString>
#include <functional>

class QPdfWriter;
class QWidget;

namespace orvista {

class WindowPrinter {
public:
    WindowPrinter();
    virtual ~WindowPrinter();
    WindowPrinter(const WindowPrinter&) = delete;
    WindowPrinter& operator=(const WindowPrinter&) = delete;

    // The CUPS queue to print on; empty (as at first) means the system's default printer.
    void setPrinterName(const QString& name) { printerName_ = name; }
    QString printerName() const { return printerName_; }

    // A picture of the widget's inside area, with the controls visible at that moment, as
    // one page: scaled to the width (or height) of the page's printable area, keeping its
    // proportions, at the top and centred across. The job's title is the window's title.
    // False with a plain Russian reason when there is no printer or the job is refused.
    virtual bool printWindow(QWidget& widget, QString& error);
    // The text as a page (or pages) of plain type.
    virtual bool printText(const QString& text, QString& error);

private:
    // Draws the pages with paint (false when it could not), then sends them.
    bool print(const QString& title, const std::function<bool(QPdfWriter&)>& paint, QString& error);

    QString printerName_;
};

} // namespace orvista
