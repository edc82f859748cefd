/*
 * Prints widgets and text through WindowPrinter and judges the outcome mostly by what leaves the
 * print queue: a PrintCapture is created first, the job is sent, and the PDF that arrives is
 * counted, rendered to pixels or searched for text. The failure tests look at the returned error
 * message instead. The executable also has a second role: with the probe variable set, main prints
 * two result lines and exits without running a test. noDefaultPrinterIsReportedAtOnce starts a
 * copy of the program in that role and parses those lines.
 */
#include "platform/windowprinter.h"
#include "support/printqueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

using orvista::WindowPrinter;
using namespace orvista::testsupport;

namespace {

// Set in the copy of this program that is started without any reachable print service.
const char* const probeVariable = "ORVISTA_PRINT_PROBE";

// These colours have to stay further apart than the tolerance in near() in at least one channel,
// or one would be counted as another. Yellow and red differ by 255 in green, red and blue by 220
// in red, and yellow differs from white paper by 255 in blue.
const QColor background(255, 255, 0);
const QColor redChild(220, 0, 0);
const QColor blueChild(0, 0, 220);
const QColor hiddenGreen(0, 200, 0);
const QSize windowSize(300, 200);

QWidget* colouredBox(QWidget* parent, const QColor& colour, const QRect& geometry) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colour);
    box->setPalette(palette);
    box->setGeometry(geometry);
    return box;
}

// JPEG in the PDF and the PDF writer behind the queue shift colours a little.
bool near(QRgb pixel, const QColor& colour) {
    // The limit itself is excluded: for redChild a pixel matches with red from 173 to 255 and with
    // green and blue from 0 to 47.
    constexpr int tolerance = 48;
    return qAbs(qRed(pixel) - colour.red()) < tolerance &&
           qAbs(qGreen(pixel) - colour.green()) < tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) < tolerance;
}

// Where a colour lies on the page, and how much of it.
struct Spread {
    // When the colour is nowhere on the page, this stays 0 and bounds stays a null rectangle,
    // whose edges say nothing about a position.
    int count = 0;
    QRect bounds;
};

Spread spreadOf(const QImage& page, const QColor& colour) {
    Spread spread;
    for (int y = 0; y < page.height(); ++y) {
        // The cast needs a page with 32 bits per pixel; with a narrower format it would misread
        // colours and run past the end of the row.
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (near(line[x], colour)) {
                ++spread.count;
                // Uniting with a null rectangle yields the other one, so the first match sets the
                // bounds and later ones widen them. Matches at (3, 5) and (7, 6) give left 3,
                // right 7, top 5 and bottom 6.
                spread.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return spread;
}

// The probe: both kinds of printing, on one line each as "<0|1> <milliseconds> <message>".
int runNoPrinterProbe() {
    WindowPrinter printer;
    QWidget window;
    window.resize(windowSize);
    QString error;
    QElapsedTimer clock;
    clock.start();
    const bool windowPrinted = printer.printWindow(window, error);
    // restart() returns the time so far and sets the clock back to zero, so the second line times
    // printText alone.
    std::printf("%d %lld %s\n", windowPrinted, clock.restart(), qPrintable(error));
    const bool textPrinted = printer.printText(QStringLiteral("Текст"), error);
    std::printf("%d %lld %s\n", textPrinted, clock.elapsed(), qPrintable(error));
    // The results travel in the printed lines, so failed printing still exits with 0; another exit
    // code means that the probe itself broke.
    return 0;
}

} // namespace

// QTest runs the private slots in the order declared here, and pairs printText with its rows
// through the _data suffix.
class TestWindowPrinter : public QObject {
    Q_OBJECT
private slots:
    void printWindowShowsTheVisibleControlsOnOnePage();
    void printedWindowIsSharpWithoutTheSelection();
    void printText_data();
    void printText();
    void noDefaultPrinterIsReportedAtOnce();
    void missingNamedPrinterIsReported();
    void refusedJobIsReported();
};

// The window is never shown, so the children count as printable because nobody hid them, not
// because they are on screen. The three boxes cover x 10 to 89, 110 to 189 and 210 to 289, each
// with a margin of background around it.
void TestWindowPrinter::printWindowShowsTheVisibleControlsOnOnePage() {
    ORVISTA_REQUIRE_PRINT_QUEUE();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Ответ"));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.resize(windowSize);
    colouredBox(&window, redChild, QRect(10, 10, 80, 180));
    colouredBox(&window, blueChild, QRect(110, 10, 80, 180));
    colouredBox(&window, hiddenGreen, QRect(210, 10, 80, 180))->hide();

    // Created before the job is sent: while it is held no other printing test runs, so the PDF
    // that arrives belongs to this test.
    PrintCapture capture;
    WindowPrinter printer;
    QString error;
    QVERIFY2(printer.printWindow(window, error), qPrintable(error));
    QVERIFY(error.isEmpty());
    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
    QCOMPARE(pdfPageCount(pdf), 1);

    const QImage page = renderPdfPage(pdf);
    QVERIFY(!page.isNull());
    const Spread red = spreadOf(page, redChild);
    const Spread blue = spreadOf(page, blueChild);
    const Spread yellow = spreadOf(page, background);
    QVERIFY2(red.count > 0 && blue.count > 0, "the visible children are missing");
    QCOMPARE(spreadOf(page, hiddenGreen).count, 0);
    // Red wholly to the left of blue also rules out a mirrored or overlapping picture.
    QVERIFY(red.bounds.right() < blue.bounds.left());
    // Where the hidden child was, the window's own background shows.
    QVERIFY(yellow.bounds.right() > blue.bounds.right());

    // The picture fills the printable width, keeps its proportions and sits at the top,
    // centred across.
    const QRect picture = yellow.bounds;
    QVERIFY2(picture.width() > page.width() * 8 / 10, qPrintable(QString::number(picture.width())));
    const double ratio = double(picture.width()) / picture.height();
    // 300 by 200 gives 1.5, and 3 percent of that allows a printed ratio between 1.455 and 1.545.
    const double expected = double(windowSize.width()) / windowSize.height();
    QVERIFY2(qAbs(ratio - expected) < 0.03 * expected, qPrintable(QString::number(ratio)));
    QVERIFY(picture.top() < page.height() / 10);
    // Compares the left margin with the right one. On a page 1000 pixels wide, a picture from 50
    // to 949 has 50 on both sides; up to 3 pixels of difference are left for rounding.
    QVERIFY(qAbs(picture.left() - (page.width() - 1 - picture.right())) <= 3);
}

// The window is drawn on the printer itself: its text stays text, no picture of it goes on
// paper, and a selection the user made is not printed (and is still there afterwards).
void TestWindowPrinter::printedWindowIsSharpWithoutTheSelection() {
    ORVISTA_REQUIRE_PRINT_QUEUE();
    const QColor selection(0, 170, 0);
    const QStringList words{QStringLiteral("Результат"), QStringLiteral("спокойный"),
                            QStringLiteral("уравновешенный")};
    QWidget window;
    window.resize(windowSize);
    auto* button = new QPushButton(QStringLiteral("Следующий тест"), &window);
    button->setGeometry(0, 0, 120, 20);
    auto* text = new QPlainTextEdit(&window);
    text->setGeometry(0, 20, windowSize.width(), windowSize.height() - 20);
    text->setReadOnly(true);
    // Puts a scroll bar into the window whether or not the text needs one, so that the check of
    // the images also covers parts drawn by the style.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(QStringLiteral("Результат: спокойный, уравновешенный человек."));
    QPalette palette = text->palette();
    // Which group the style takes the highlight from depends on whether the window is active and
    // enabled. Setting all three makes a printed selection show up in this green in any case.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, selection);
    text->setPalette(palette);
    text->selectAll();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    PrintCapture capture;
    WindowPrinter printer;
    QString error;
    QVERIFY2(printer.printWindow(window, error), qPrintable(error));
    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));

    const QString printed = pdfText(pdf).simplified();
    for (const QString& word : words)
        QVERIFY2(printed.contains(word), qPrintable(word + QStringLiteral(" not in: ") + printed));
    // No picture of the window: whatever the queue turned into pixels on its way (shaded
    // faces, a scroll bar's arrows) it did at a printer's resolution.
    for (const PdfImage& image : pdfImages(pdf))
        QVERIFY2(image.size.isValid() && image.encoding != QLatin1String("jpeg") &&
                     image.ppi >= 300,
                 qPrintable(QStringLiteral("a %1 picture of %2x%3 pixels at %4 ppi")
                                .arg(image.encoding)
                                .arg(image.size.width())
                                .arg(image.size.height())
                                .arg(image.ppi)));
    const QImage page = renderPdfPage(pdf);
    QVERIFY(!page.isNull());
    QCOMPARE(spreadOf(page, selection).count, 0);

    // selectedText() gives paragraph breaks as U+2029, so this comparison holds only while the
    // text is a single paragraph.
    QCOMPARE(text->textCursor().selectedText(), text->toPlainText());
    QCOMPARE(text->palette().color(QPalette::Inactive, QPalette::Highlight), selection);
}

void TestWindowPrinter::printText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("short Cyrillic")
        << QStringLiteral("Результат: спокойный, уравновешенный.\n"
                          "Second line, Latin.")
        << 1
        << QStringList{QStringLiteral("Результат"), QStringLiteral("уравновешенный"),
                       QStringLiteral("Second line")};
    // Three pages for 150 lines hold as long as 50 to 74 lines fit on a page; a change of the
    // printed font or margins can move the count.
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    // The line break after "строка 1" keeps "строка 10" or "строка 100" from passing for it, and
    // "строка 150" proves that the end was not cut off.
    QTest::newRow("longer than a page")
        << lines.join(QLatin1Char('\n')) << 3
        << QStringList{QStringLiteral("строка 1\n"), QStringLiteral("строка 150")};
}

void TestWindowPrinter::printText() {
    QFETCH(QString, text);
    QFETCH(int, pages);
    QFETCH(QStringList, words);
    ORVISTA_REQUIRE_PRINT_QUEUE();

    PrintCapture capture;
    WindowPrinter printer;
    QString error;
    QVERIFY2(printer.printText(text, error), qPrintable(error));
    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
    QCOMPARE(pdfPageCount(pdf), pages);
    // Left as extracted, without simplified(), because one of the expected words contains a line
    // break.
    const QString printed = pdfText(pdf);
    for (const QString& word : words)
        QVERIFY2(printed.contains(word), qPrintable(word + QStringLiteral(" not in: ") + printed));
}

// Runs a copy of this program whose print service is a socket that does not exist, so
// that the shared queue stays untouched for the tests running beside this one.
void TestWindowPrinter::noDefaultPrinterIsReportedAtOnce() {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
    // The CUPS client library takes its server from this variable, and a value starting with a
    // slash is the path of a local socket.
    environment.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock"));
    // The copy creates a QApplication and a widget, and this platform lets it do so without a
    // display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(), {});
    // This limit covers starting the copy and both attempts; how quickly each attempt failed is
    // checked below from the times it printed.
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);

    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one line per attempt, so anything else the copy wrote to standard output would fail
    // here. The empty piece after the last line break is already dropped.
    QCOMPARE(lines.size(), 2);
    for (const QString& line : lines) {
        // The message contains spaces itself, so only the first two pieces have a fixed meaning;
        // the message is looked for in the whole line. value() gives an empty string for a missing
        // piece instead of asserting.
        const QStringList parts = line.split(QLatin1Char(' '));
        QCOMPARE(parts.value(0), QStringLiteral("0"));
        QVERIFY2(parts.value(1).toInt() < 2000, qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("нет принтера по умолчанию")), qPrintable(line));
    }
}

// Needs no print queue, since a name that no queue has must fail with or without a print service.
void TestWindowPrinter::missingNamedPrinterIsReported() {
    WindowPrinter printer;
    printer.setPrinterName(QStringLiteral("Orvista-no-such-queue"));
    QWidget window;
    window.resize(windowSize);
    QString error;
    QVERIFY(!printer.printWindow(window, error));
    QVERIFY2(error.contains(QStringLiteral("Orvista-no-such-queue")), qPrintable(error));
    // Emptied so that the message of the first attempt cannot satisfy the check of the second.
    error.clear();
    QVERIFY(!printer.printText(QStringLiteral("Текст"), error));
    QVERIFY2(error.contains(QStringLiteral("Orvista-no-such-queue")), qPrintable(error));
}

// A queue of its own that refuses jobs, beside the shared default one.
void TestWindowPrinter::refusedJobIsReported() {
    ORVISTA_REQUIRE_PRINT_QUEUE();
    if (geteuid() != 0)
        QSKIP("adding a queue that refuses jobs needs root");

    // Held from the start: the queue is added and removed while no other printing test
    // runs, and a job it wrongly took would not land among another test's PDFs.
    PrintCapture capture;
    const QString queue = QStringLiteral("OrvistaRefusing");
    // True only if the program started, ended within 30 seconds, did not crash and returned 0.
    auto admin = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // After -p, the option -E enables the new queue and lets it accept jobs; cupsreject below then
    // turns the accepting off, so the refusal is the one thing wrong with it.
    QVERIFY(admin(QStringLiteral("lpadmin"),
                  {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                   QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                   QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")}));
    // Runs on every way out from here, including a failed QVERIFY, which returns early. Being
    // declared after the capture, it is destroyed first, so the queue is removed while the capture
    // is still held.
    const auto removeQueue = qScopeGuard([&] {
        admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    });
    QVERIFY(admin(QStringLiteral("cupsreject"), {queue}));

    WindowPrinter printer;
    printer.setPrinterName(queue);
    QWidget window;
    window.resize(windowSize);
    QString error;
    QVERIFY(!printer.printWindow(window, error));
    QVERIFY2(error.contains(queue) && error.contains(QStringLiteral("не принял")),
             qPrintable(error));
    error.clear();
    QVERIFY(!printer.printText(QStringLiteral("Текст"), error));
    QVERIFY2(error.contains(queue), qPrintable(error));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Only the presence of the variable counts, not its value. The check follows the QApplication,
    // which the probe's widget needs, and precedes qExec, or the copy would run the tests and
    // start copies in turn.
    if (qEnvironmentVariableIsSet(probeVariable))
        return runNoPrinterProbe();
    TestWindowPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowprinter.moc"
