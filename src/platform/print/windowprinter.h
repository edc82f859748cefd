#pragma once
// Printing on a CUPS printer, the system's default one unless a queue is named: a picture
// of a window as one page, or a text as pages of plain type.
//
// The pages are drawn into a PDF at once and handed to CUPS with `lp`, whose answer says
// whether the queue took the job (QPrinter's own CUPS engine drops a refused job without a
// word). Nothing waits for the print service: a slow or hung one never freezes the windows;
// its answer comes later, as a job's answered() signal.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QIODevice;
class QWidget;

namespace orvista {

class PrintJob;

class WindowPrinter : public QObject {
    Q_OBJECT
public:
    explicit WindowPrinter(QObject* parent = nullptr);
    // Releases the jobs still out (see releaseJobs()), which outlive it until their lp has
    // ended.
    ~WindowPrinter() override;

    // The CUPS queue to print on; empty (as at first) means the system's default printer.
    void setPrinterName(const QString& name) { printerName_ = name; }
    QString printerName() const { return printerName_; }

    // How long a job waits for the print service before the user is told that it did not
    // answer.
    void setAnswerLimit(std::chrono::milliseconds limit) { answerLimit_ = limit; }
    std::chrono::milliseconds answerLimit() const { return answerLimit_; }

    // A picture of the widget's inside area as it looks now, with the controls visible at
    // this moment, as one page (see printpages.h); the job's title is the window's title.
    // Returns at once with the job, whose answered() comes later from the event loop: empty
    // when the queue took it, else a plain Russian reason (no printer, refused, no answer in
    // time). Connect to it right away; it deletes itself once it has answered.
    PrintJob* printWindow(QWidget& widget);
    // The text as a page (or pages) of plain type, in the same way.
    PrintJob* printText(const QString& text);

    // Jobs whose answer has not gone out yet.
    int jobsOut() const;

    // The jobs still out no longer answer; what they handed to the print service goes on by
    // itself. For the end of the program, after which no message may come.
    void releaseJobs();

private:
    // Writes the pages into a temporary PDF, then sends it.
    PrintJob* print(const QString& title, const std::function<bool(QIODevice&)>& write);

    QString printerName_;
    std::chrono::milliseconds answerLimit_;
};

} // namespace orvista
