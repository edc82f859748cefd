#include "platform/windowprinter.h"

#include "platform/quoted.h"

#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orvista {

namespace {

// The scheduler answers `lp` at once when it is up; the limit only keeps a dead or
// unreachable one from freezing the window.
constexpr int lpStartMs = 5000;
constexpr int lpFinishMs = 30000;

const QString fallbackTitle = QStringLiteral("Orvista");
const QString textFamily = QStringLiteral("DejaVu Sans");
constexpr int textPointSize = 12;
// A printer's dots: fine enough for any device the page goes to.
constexpr int pdfResolution = 1200;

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

// While the window is drawn for paper, its text boxes show a selection as plain text: the
// user's selection is no part of the result.
class SelectionHidden {
public:
    explicit SelectionHidden(QWidget& window) {
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        widgets.prepend(&window);
        for (QWidget* widget : widgets) {
            if (!qobject_cast<QPlainTextEdit*>(widget) && !qobject_cast<QTextEdit*>(widget) &&
                !qobject_cast<QLineEdit*>(widget))
                continue;
            saved_.push_back({widget, widget->palette(), widget->testAttribute(Qt::WA_SetPalette)});
            QPalette plain = widget->palette();
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                plain.setColor(group, QPalette::Highlight, plain.color(group, QPalette::Base));
                plain.setColor(group, QPalette::HighlightedText,
                               plain.color(group, QPalette::Text));
            }
            widget->setPalette(plain);
        }
    }
    ~SelectionHidden() {
        for (const Saved& saved : saved_) {
            // A palette of its own comes back as it was; an inherited one is inherited again.
            if (saved.widget)
                saved.widget->setPalette(saved.own ? saved.palette : QPalette());
        }
    }
    SelectionHidden(const SelectionHidden&) = delete;
    SelectionHidden& operator=(const SelectionHidden&) = delete;

private:
    struct Saved {
        QPointer<QWidget> widget;
        QPalette palette;
        bool own;
    };
    std::vector<Saved> saved_;
};

// Draws the widget's inside area, with the controls visible at that moment, through the
// printer's own painter: text stays text and lines stay lines at the printer's resolution.
// Scaled to the width (or height) of the area, keeping its proportions, at the top and
// centred across.
void drawWindow(QPainter& painter, QWidget& widget, const QRect& area) {
    const QSizeF size = widget.size();
    const qreal scale = std::min(area.width() / size.width(), area.height() / size.height());
    const qreal left = (area.width() - size.width() * scale) / 2;
    // The styles paint some controls (a button's face) into a picture of screen pixels
    // whenever the painter only moves or scales; under a shear they draw in lines and fills.
    // This one is far below a printer's dot across the whole window.
    constexpr qreal hairShear = 1e-6;
    painter.setTransform(QTransform(scale, hairShear, 0, scale, left, 0));
    const SelectionHidden plain(widget);
    widget.render(&painter, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

} // namespace

WindowPrinter::WindowPrinter() = default;
WindowPrinter::~WindowPrinter() = default;

bool WindowPrinter::print(const QString& title, const std::function<bool(QPdfWriter&)>& paint,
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

    // The page size and printable area are the queue's own. The pages go to a PDF writer,
    // not a QPrinter: a widget drawn on a printer is first drawn as one picture of the page.
    const QPageLayout layout = QPrinter(info, QPrinter::HighResolution).pageLayout();
    QPdfWriter printer(pdf.fileName());
    printer.setResolution(pdfResolution);
    printer.setPageLayout(layout);
    printer.setTitle(title);
    printer.setCreator(fallbackTitle);

    if (!paint(printer) || pdf.size() == 0) {
        error =
            QStringLiteral("Не удалось подготовить страницы для принтера %1.").arg(quoted(name));
        return false;
    }
    return submit(name, pdf.fileName(), title, error);
}

bool WindowPrinter::printWindow(QWidget& widget, QString& error) {
    if (widget.width() <= 0 || widget.height() <= 0) {
        error = QStringLiteral("Не удалось получить изображение окна для печати.");
        return false;
    }
    const QString windowTitle = widget.window()->windowTitle();
    const QString title = windowTitle.isEmpty() ? fallbackTitle : windowTitle;

    return print(
        title,
        [&widget](QPdfWriter& printer) {
            QPainter painter;
            if (!painter.begin(&printer))
                return false;
            // The painter's origin is the top left of the printable area.
            drawWindow(painter, widget,
                       QRect(QPoint(0, 0),
                             printer.pageLayout().paintRectPixels(printer.resolution()).size()));
            return painter.end();
        },
        error);
}

bool WindowPrinter::printText(const QString& text, QString& error) {
    return print(
        fallbackTitle,
        [&text](QPdfWriter& printer) {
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
