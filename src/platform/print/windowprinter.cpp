#include "platform/print/windowprinter.h"

#include "platform/print/printjob.h"
#include "platform/print/printpages.h"

#include <QDir>
#include <QTemporaryFile>
#include <QWidget>

#include <algorithm>

namespace orvista {

namespace {

// A scheduler that is up answers `lp` in a fraction of a second; one that is hung or out of
// reach does not answer at all.
constexpr std::chrono::seconds defaultAnswerLimit{30};

const QString fallbackTitle = QStringLiteral("Orvista");

} // namespace

WindowPrinter::WindowPrinter(QObject* parent) : QObject(parent), answerLimit_(defaultAnswerLimit) {}

WindowPrinter::~WindowPrinter() {
    // The jobs still out outlive the printer: each goes when its lp has ended, or with the
    // program, whose end does not stop lp.
    for (PrintJob* job : findChildren<PrintJob*>(Qt::FindDirectChildrenOnly)) {
        job->release();
        job->setParent(nullptr);
    }
}

PrintJob* WindowPrinter::print(const QString& title, const std::function<bool(QIODevice&)>& write) {
    auto pdf = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                QStringLiteral("/orvista-print-XXXXXX.pdf"));
    if (!pdf->open())
        return new PrintJob(
            QStringLiteral("Не удалось подготовить печать: временный файл не создан (%1).")
                .arg(pdf->errorString()),
            this);
    if (!write(*pdf) || !pdf->flush() || pdf->size() == 0)
        return new PrintJob(QStringLiteral("Не удалось подготовить страницы для печати."), this);
    pdf->close();
    return new PrintJob(printerName_, std::move(pdf), title, answerLimit_, this);
}

PrintJob* WindowPrinter::printWindow(QWidget& widget) {
    const QString windowTitle = widget.window()->windowTitle();
    const QString title = windowTitle.isEmpty() ? fallbackTitle : windowTitle;
    return print(title,
                 [&widget, &title](QIODevice& out) { return writeWindowPdf(widget, title, out); });
}

PrintJob* WindowPrinter::printText(const QString& text) {
    return print(fallbackTitle,
                 [&text](QIODevice& out) { return writeTextPdf(text, fallbackTitle, out); });
}

int WindowPrinter::TestSeam::jobsOut() const {
    const QList<PrintJob*> jobs = printer_.findChildren<PrintJob*>(Qt::FindDirectChildrenOnly);
    return static_cast<int>(std::count_if(jobs.begin(), jobs.end(),
                                          [](const PrintJob* job) { return !job->isDone(); }));
}

void WindowPrinter::releaseJobs() {
    for (PrintJob* job : findChildren<PrintJob*>(Qt::FindDirectChildrenOnly))
        job->release();
}

} // namespace orvista
