#include "platform/files/quoted.h"
#include "platform/print/printjob.h"
#include "platform/print/windowprinter.h"
#include "support/printqueue.h"
#include "support/selfchildren.h"
#include "support/silentprintserver.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <unistd.h>

using orvista::PrintJob;
using orvista::quoted;
using orvista::WindowPrinter;
using namespace orvista::testsupport;
using namespace std::chrono_literals;

namespace {

// A result of one line, then more lines than a text box shows.
QString resultText() {
    QStringList lines{QStringLiteral("Результат: спокойный, уравновешенный человек.")};
    for (int i = 2; i <= 40; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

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
    constexpr int tolerance = 48;
    return qAbs(qRed(pixel) - colour.red()) < tolerance &&
           qAbs(qGreen(pixel) - colour.green()) < tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) < tolerance;
}

// Where a colour lies on the page, and how much of it.
struct Spread {
    int count = 0;
    QRect bounds;
};

Spread spreadOf(const QImage& page, const QColor& colour) {
    Spread spread;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (near(line[x], colour)) {
                ++spread.count;
                spread.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return spread;
}

// A child prints the text given as its role and ends at once, as the program does when the
// user quits right after printing.
int printAndEnd(const QString& text) {
    WindowPrinter printer;
    printer.testSeam().setAnswerLimit(3s);
    printer.printText(text);
    return 0;
}

const QString noAnswer = QStringLiteral("(no answer)");

// The job's answer, the event loop running until it comes; noAnswer when none came in time.
QString answerOf(PrintJob* job, int timeoutMs = 60000) {
    QString answer = noAnswer;
    QObject context;
    QObject::connect(job, &PrintJob::answered, &context,
                     [&answer](const QString& error) { answer = error; });
    return QTest::qWaitFor([&answer] { return answer != noAnswer; }, timeoutMs) ? answer : noAnswer;
}

// The answers to a print of the window and to one of a text. Each job is waited for as soon
// as it is made: one that nobody listens to deletes itself once it has answered.
QStringList answersOfBoth(WindowPrinter& printer, QWidget& window) {
    const QString windowAnswer = answerOf(printer.printWindow(window));
    return {windowAnswer, answerOf(printer.printText(QStringLiteral("Текст")))};
}

// Sets the environment variable for this test and the programs it starts.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), previous_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvironmentVariable() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    QByteArray previous_;
    bool had_;
};

} // namespace

class TestWindowPrinter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void printWindowShowsTheVisibleControlsOnOnePage();
    void printedWindowIsSharpWithoutTheSelection_data();
    void printedWindowIsSharpWithoutTheSelection();
    void printText_data();
    void printText();
    void noDefaultPrinterIsReportedAtOnce();
    void missingNamedPrinterIsReported();
    void refusedJobIsReported();
    void hungServerNeverFreezesTheWindow_data();
    void hungServerNeverFreezesTheWindow();
    void releasedJobGoesOnByItself_data();
    void releasedJobGoesOnByItself();
    void endingTheProgramLeavesTheJobToLp_data();
    void endingTheProgramLeavesTheJobToLp();

private:
    // The temporary folder of this process, to see that every job takes its PDF away.
    QTemporaryDir temporary_;
    std::unique_ptr<EnvironmentVariable> tmpdir_;
    SelfChildren children_;
};

void TestWindowPrinter::initTestCase() {
    QVERIFY(temporary_.isValid());
    tmpdir_ = std::make_unique<EnvironmentVariable>("TMPDIR", temporary_.path().toLocal8Bit());
    QCOMPARE(QDir::tempPath(), temporary_.path());
}

void TestWindowPrinter::cleanup() {
    children_.endAll();
    // Every job, answered or not, leaves no PDF behind.
    QTRY_COMPARE(QDir(temporary_.path()).entryList(QDir::Files), QStringList());
}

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

    PrintCapture capture;
    WindowPrinter printer;
    QCOMPARE(answerOf(printer.printWindow(window)), QString());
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
    QVERIFY(red.bounds.right() < blue.bounds.left());
    // Where the hidden child was, the window's own background shows.
    QVERIFY(yellow.bounds.right() > blue.bounds.right());

    // The picture fills the printable width, keeps its proportions and sits at the top,
    // centred across.
    const QRect picture = yellow.bounds;
    QVERIFY2(picture.width() > page.width() * 8 / 10, qPrintable(QString::number(picture.width())));
    const double ratio = double(picture.width()) / picture.height();
    const double expected = double(windowSize.width()) / windowSize.height();
    QVERIFY2(qAbs(ratio - expected) < 0.03 * expected, qPrintable(QString::number(ratio)));
    QVERIFY(picture.top() < page.height() / 10);
    QVERIFY(qAbs(picture.left() - (page.width() - 1 - picture.right())) <= 3);
}

// The window is drawn on the printer itself: its text stays text, no picture of it goes on
// paper, and a selection the user made is not printed (and is still there afterwards, the
// text box scrolled as it was). The text box's lines that it cannot show follow below.
void TestWindowPrinter::printedWindowIsSharpWithoutTheSelection_data() {
    QTest::addColumn<int>("from"); // the selection's anchor; -1: nothing selected
    QTest::addColumn<int>("to");   // where the cursor stands
    QTest::addColumn<bool>("scrolledDown");
    QTest::newRow("nothing selected") << -1 << 0 << false;
    QTest::newRow("all selected") << 0 << int(resultText().size()) << false;
    QTest::newRow("a part selected") << 12 << 30 << false;
    QTest::newRow("selected backwards") << 30 << 12 << false;
    QTest::newRow("selection scrolled out of sight") << 12 << 30 << true;
}

void TestWindowPrinter::printedWindowIsSharpWithoutTheSelection() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, scrolledDown);
    ORVISTA_REQUIRE_PRINT_QUEUE();
    const QColor selection(0, 170, 0);
    QWidget window;
    window.resize(windowSize);
    auto* button = new QPushButton(QStringLiteral("Следующий тест"), &window);
    button->setGeometry(0, 0, 120, 20);
    auto* text = new QPlainTextEdit(&window);
    text->setGeometry(0, 20, windowSize.width(), windowSize.height() - 20);
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(resultText());
    QPalette palette = text->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, selection);
    text->setPalette(palette);
    if (from >= 0) {
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar* scroll = text->verticalScrollBar();
    scroll->setValue(scrolledDown ? scroll->maximum() : 0);
    const QTextCursor before = text->textCursor();
    const int scrolledTo = scroll->value();

    PrintCapture capture;
    WindowPrinter printer;
    QCOMPARE(answerOf(printer.printWindow(window)), QString());
    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));

    // The text box's whole text from its start, scrolled or not, each line once.
    const QString printed = pdfText(pdf).simplified();
    QVERIFY2(printed.contains(resultText().simplified()), qPrintable(printed));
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

    QCOMPARE(text->textCursor().anchor(), before.anchor());
    QCOMPARE(text->textCursor().position(), before.position());
    QCOMPARE(scroll->value(), scrolledTo);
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
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("строка %1").arg(i);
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
    QCOMPARE(answerOf(printer.printText(text)), QString());
    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
    QCOMPARE(pdfPageCount(pdf), pages);
    const QString printed = pdfText(pdf);
    for (const QString& word : words)
        QVERIFY2(printed.contains(word), qPrintable(word + QStringLiteral(" not in: ") + printed));
}

// The print service is a socket that does not exist, for this test and the programs it
// starts, so that the shared queue stays untouched for the tests running beside this one.
// The answer comes as soon as lp has failed, long before the answer limit.
void TestWindowPrinter::noDefaultPrinterIsReportedAtOnce() {
    const EnvironmentVariable server("CUPS_SERVER", "/nonexistent/cups.sock");
    WindowPrinter printer;
    printer.testSeam().setAnswerLimit(10min);
    QWidget window;
    window.resize(windowSize);
    for (const QString& error : answersOfBoth(printer, window)) {
        QVERIFY2(error.contains(QStringLiteral("нет принтера по умолчанию")), qPrintable(error));
    }
}

void TestWindowPrinter::missingNamedPrinterIsReported() {
    WindowPrinter printer;
    printer.testSeam().setPrinterName(QStringLiteral("Orvista-no-such-queue"));
    QWidget window;
    window.resize(windowSize);
    for (const QString& error : answersOfBoth(printer, window)) {
        QVERIFY2(error.contains(QStringLiteral("«Orvista-no-such-queue» не найден")),
                 qPrintable(error));
    }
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
    auto admin = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    QVERIFY(admin(QStringLiteral("lpadmin"),
                  {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                   QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                   QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")}));
    const auto removeQueue = qScopeGuard([&] {
        admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    });
    QVERIFY(admin(QStringLiteral("cupsreject"), {queue}));

    WindowPrinter printer;
    printer.testSeam().setPrinterName(queue);
    QWidget window;
    window.resize(windowSize);
    for (const QString& error : answersOfBoth(printer, window)) {
        QVERIFY2(error.contains(quoted(queue) + QStringLiteral(" не принял")), qPrintable(error));
    }
}

// A print server that takes the connection and never answers: the window goes on meanwhile,
// the user is told when the limit is up, and lp does not hang on after it.
void TestWindowPrinter::hungServerNeverFreezesTheWindow_data() {
    QTest::addColumn<QString>("queue");
    QTest::newRow("default printer") << QString();
    QTest::newRow("named printer") << QStringLiteral("PDF");
}

void TestWindowPrinter::hungServerNeverFreezesTheWindow() {
    QFETCH(QString, queue);
    SilentPrintServer server;
    QVERIFY2(server.isListening(), qPrintable(server.error()));
    WindowPrinter printer;
    printer.testSeam().setPrinterName(queue);
    printer.testSeam().setAnswerLimit(1500ms);
    QWidget window;
    window.resize(windowSize);
    window.show();

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QString error = noAnswer;
    QObject context;
    connect(printer.printWindow(window), &PrintJob::answered, &context, [&](const QString& answer) {
        error = answer;
        ticker.stop();
    });
    // Back at once, and the window's events go on while the job waits.
    QCOMPARE(error, noAnswer);
    QTRY_VERIFY(ticks >= 3);
    QCOMPARE(error, noAnswer);
    QVERIFY(server.connectionsMade() >= 1);

    QTRY_VERIFY_WITH_TIMEOUT(error != noAnswer, 30000);
    QVERIFY2(error.contains(QStringLiteral("служба печати не ответила за 2 с")), qPrintable(error));
    if (!queue.isEmpty())
        QVERIFY2(error.contains(quoted(queue)), qPrintable(error));
    // lp gives up a little after the answer limit, and nothing is left talking to the server.
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 15000);
}

// A job whose answer nobody waits for any more, when the program ends or drops the answers:
// what lp is sending still reaches the queue, and no answer comes.
void TestWindowPrinter::releasedJobGoesOnByItself_data() {
    QTest::addColumn<bool>("printerGone");
    QTest::newRow("printer gone, as at the end of the program") << true;
    QTest::newRow("answers dropped") << false;
}

void TestWindowPrinter::releasedJobGoesOnByItself() {
    QFETCH(bool, printerGone);
    ORVISTA_REQUIRE_PRINT_QUEUE();
    PrintCapture capture;
    auto printer = std::make_unique<WindowPrinter>();
    const QString text = QStringLiteral("Итог, напечатанный после конца программы.");
    QPointer<PrintJob> job = printer->printText(text);
    int answers = 0;
    connect(job, &PrintJob::answered, [&answers] { ++answers; });
    if (printerGone)
        printer.reset();
    else
        printer->releaseJobs();

    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
    QVERIFY2(pdfText(pdf).contains(text), qPrintable(pdfText(pdf)));
    QTRY_VERIFY(job.isNull());
    QCOMPARE(answers, 0);
}

// A copy of this program, started the way the user would end it: print, then end at once.
void TestWindowPrinter::endingTheProgramLeavesTheJobToLp_data() {
    QTest::addColumn<bool>("hung");
    QTest::newRow("the queue takes the job") << false;
    QTest::newRow("the print server never answers") << true;
}

void TestWindowPrinter::endingTheProgramLeavesTheJobToLp() {
    QFETCH(bool, hung);
    if (!hung)
        ORVISTA_REQUIRE_PRINT_QUEUE();
    std::unique_ptr<SilentPrintServer> server;
    if (hung) {
        server = std::make_unique<SilentPrintServer>();
        QVERIFY2(server->isListening(), qPrintable(server->error()));
    }
    const QString text = QStringLiteral("Итог, отправленный перед самым выходом.");
    std::unique_ptr<PrintCapture> capture = hung ? nullptr : std::make_unique<PrintCapture>();

    QProcess* child = children_.start(text);
    QVERIFY(child);
    QVERIFY(child->waitForFinished(30000));
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);

    if (hung) {
        // The end did not wait for lp, which goes on waiting on the server after it and gives
        // up a little after the answer limit.
        QTRY_VERIFY(server->connectionsMade() >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 0, 15000);
        return;
    }
    const QString pdf = capture->waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture->error()));
    QVERIFY2(pdfText(pdf).contains(text), qPrintable(pdfText(pdf)));
}

int main(int argc, char** argv) {
    // The child draws its pages, which takes the fonts of a whole application.
    return testOrChild<QApplication, TestWindowPrinter, QApplication>(argc, argv, printAndEnd);
}

#include "tst_windowprinter.moc"
