#include "platform/windowprinter.h"

#include "platform/quoted.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QWidget>

namespace orvista {

namespace {

// The scheduler answers `lp` at once when it is up; the limit only keeps a dead or
// unreachable one from freezing the window.
constexpr int lpStartMs = 5000;
constexpr int lpFinishMs = 30000;

const QString fallbackTitle = QStringLiteral("Orvista");
const QString textFamily = QStringLiteral("DejaVu Sans");
constexpr int textPointSize = 12;

// Hands the finished PDF to the queue. `lp` sends the file's bytes to the scheduler, so
// the file may go as soon as it returns.
bool submit(const QString& printer, const QString& pdf, const QString& title, QString& error) {
    QProcess lp;
    lp.setProcessChannelMode(QProcess::SeparateChannels);
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), printer, QStringLiteral("-t"), title,
                                    QStringLiteral("--"), pdf});
    if (!lp.waitForStarted(lpStartMs)) {
        error = QStringLiteral("Задание не отправлено на принтер %1: не удалось запустить lp (%2).")
                    .arg(quoted(printer), lp.errorString());
        return false;
    }
    if (!lp.waitForFinished(lpFinishMs)) {
        lp.kill();
        lp.waitForFinished();
        error = QStringLiteral("Задание не отправлено на принтер %1: служба печати не ответила "
                               "за %2 с.")
                    .arg(quoted(printer))
                    .arg(lpFinishMs / 1000);
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        QString reason = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("lp завершился с кодом %1").arg(lp.exitCode());
        error = QStringLiteral("Принтер %1 не принял задание: %2").arg(quoted(printer), reason);
        return false;
    }
    return true;
}

} // namespace

WindowPrinter::WindowPrinter() = default;
WindowPrinter::~WindowPrinter() = default;

bool WindowPrinter::print(const QString& title, const std::function<bool(QPrinter&)>& paint,
                          QString& error) {
    // Without a printer a QPrinter quietly turns into a PDF writer with no file, and the
    // user would see nothing happen: say so instead.
    const QPrinterInfo info = printerName_.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                     : QPrinterInfo::printerInfo(printerName_);
    if (info.isNull()) {
        error = printerName_.isEmpty()
                    ? QStringLiteral("Принтер не установлен: в системе нет принтера по умолчанию.")
                    : QStringLiteral("Принтер %1 не найден.").arg(quoted(printerName_));
        return false;
    }
    const QString name = info.printerName();

    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/orvista-print-XXXXXX.pdf"));
    if (!pdf.open()) {
        error = QStringLiteral("Не удалось подготовить печать: временный файл не создан (%1).")
                    .arg(pdf.errorString());
        return false;
    }
    pdf.close();

    // The page size and printable area are the queue's own; the pages are then written to
    // the file instead of straight to the queue.
    const QPageLayout layout = QPrinter(info, QPrinter::HighResolution).pageLayout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf.fileName());
    printer.setPageLayout(layout);
    printer.setDocName(title);
    printer.setCreator(fallbackTitle);

    if (!paint(printer) || pdf.size() == 0) {
        error =
            QStringLiteral("Не удалось подготовить страницы для принтера %1.").arg(quoted(name));
        return false;
    }
    return submit(name, pdf.fileName(), title, error);
}

bool WindowPrinter::printWindow(QWidget& widget, QString& error) {
    const QPixmap picture = widget.grab();
    if (picture.isNull()) {
        error = QStringLiteral("Не удалось получить изображение окна для печати.");
        return false;
    }
    const QString windowTitle = widget.window()->windowTitle();
    const QString title = windowTitle.isEmpty() ? fallbackTitle : windowTitle;

    return print(
        title,
        [&picture](QPrinter& printer) {
            QPainter painter;
            if (!painter.begin(&printer))
                return false;
            // The painter's origin is the top left of the printable area.
            const QRect area(QPoint(0, 0),
                             printer.pageLayout().paintRectPixels(printer.resolution()).size());
            const QSize size =
                picture.deviceIndependentSize().toSize().scaled(area.size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((area.width() - size.width()) / 2, 0), size);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(target, picture);
            return painter.end();
        },
        error);
}

bool WindowPrinter::printText(const QString& text, QString& error) {
    return print(
        fallbackTitle,
        [&text](QPrinter& printer) {
            QTextDocument document;
            QFont font(textFamily, textPointSize);
            font.setStyleHint(QFont::SansSerif);
            document.setDefaultFont(font);
            document.setPlainText(text);
            // Lays the text out on the printable area page by page; a painter that cannot
            // start leaves the file empty, which is reported as pages not prepared.
            document.print(&printer);
            return true;
        },
        error);
}

} // namespace orvista
