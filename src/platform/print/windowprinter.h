#pragma once
// Printing on the system's default CUPS printer: a picture of a window as one page, or a
// text as pages of plain type.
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

    // A picture of the widget's inside area as it looks now, with the controls visible at
    // this moment, as one page (see printpages.h); the job's title is the window's title.
    // Returns at once with the job, whose answered() comes later from the event loop: empty
    // when the queue took it, else a plain Russian reason (no printer, refused, no answer in
    // time). Connect to it right away; it deletes itself once it has answered.
    PrintJob* printWindow(QWidget& widget);
    // The text as a page (or pages) of plain type, in the same way.
    PrintJob* printText(const QString& text);

    // The jobs still out no longer answer; what they handed to the print service goes on by
    // itself. For the end of the program, after which no message may come.
    void releaseJobs();

    // The one seam for tests, which the program never uses: it prints on the system's
    // default printer, waits for the print service as long as a slow one may take, and
    // learns of each job from its answer. A test prints on a queue of its own (or on none),
    // waits less long, and waits until every answer has gone out.
    class TestSeam {
    public:
        // A CUPS queue instead of the system's default printer; empty: the default again.
        void setPrinterName(const QString& name) { printer_.printerName_ = name; }
        // How long a job waits for the print service before the user is told that it did
        // not answer.
        void setAnswerLimit(std::chrono::milliseconds limit) { printer_.answerLimit_ = limit; }
        // Jobs whose answer has not gone out yet.
        int jobsOut() const;

    private:
        friend class WindowPrinter;
        explicit TestSeam(WindowPrinter& printer) : printer_(printer) {}
        WindowPrinter& printer_;
    };
    TestSeam testSeam() { return TestSeam(*this); }

private:
    // Writes the pages into a temporary PDF, then sends it.
    PrintJob* print(const QString& title, const std::function<bool(QIODevice&)>& write);

    QString printerName_;
    std::chrono::milliseconds answerLimit_;
};

} // namespace orvista
