// Printing through the real windows of a real Program: a result longer than its box, which
// reaches the paper whole; and a print ended by the user before the print service has
// answered: the end is immediate, nothing comes of the job afterwards, and the job itself
// goes on to the queue by itself.

#include "support/modalboxes.h"
#include "support/printqueue.h"
#include "support/silentprintserver.h"

#include "app/program.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvista;
using namespace std::chrono_literals;
using testsupport::ModalBoxes;

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endBeforeTheAnswer_data();
    void endBeforeTheAnswer();
    void wholeResultOnPaper_data();
    void wholeResultOnPaper();

private:
    QTemporaryDir runtime_;
};

void TestPrinting::initTestCase() {
    QVERIFY(runtime_.isValid());
    // A lock of our own, apart from any copy of the program running on this machine.
    qputenv("ORVISTA_RUNTIME_DIR", runtime_.path().toLocal8Bit());
}

void TestPrinting::endBeforeTheAnswer_data() {
    QTest::addColumn<bool>("hung");
    QTest::addColumn<bool>("throughMenu");
    QTest::newRow("queue takes the job, Exit button") << false << false;
    QTest::newRow("server never answers, Exit button") << true << false;
    QTest::newRow("server never answers, Exit menu") << true << true;
}

void TestPrinting::endBeforeTheAnswer() {
    QFETCH(bool, hung);
    QFETCH(bool, throughMenu);
    if (!hung)
        ORVISTA_REQUIRE_PRINT_QUEUE();
    std::unique_ptr<testsupport::SilentPrintServer> server;
    if (hung) {
        server = std::make_unique<testsupport::SilentPrintServer>();
        QVERIFY2(server->isListening(), qPrintable(server->error()));
    }
    std::unique_ptr<testsupport::PrintCapture> capture =
        hung ? nullptr : std::make_unique<testsupport::PrintCapture>();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const auto backHome = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

    ModalBoxes script; // a box after the end would be seen here
    int exits = 0;
    {
        ProgramSetup setup;
        setup.exitStep = [&exits](int) { ++exits; };
        Program program(std::move(setup));
        program.printer().testSeam().setAnswerLimit(1s);
        program.start();
        const QString result = QStringLiteral("Итог, напечатанный перед выходом.");
        QGuiApplication::clipboard()->setText(result);
        program.results().show();
        QVERIFY(program.results().isLoaded());

        QTest::mouseClick(program.results().Command1, Qt::LeftButton);
        if (throughMenu)
            program.results().end1->trigger();
        else
            QTest::mouseClick(program.results().Command2, Qt::LeftButton);
        // Ended at once, with the job still out.
        QVERIFY(program.hasEnded());
        QCOMPARE(exits, 1);

        // The program object lives on, as in a test; no message may come of the job.
        if (hung) {
            // lp gives up a little after the answer limit, and nobody is told any more.
            QTRY_VERIFY(server->connectionsMade() >= 1);
            QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 0, 15000);
        } else {
            const QString pdf = capture->waitForPdf();
            QVERIFY2(!pdf.isEmpty(), qPrintable(capture->error()));
            QVERIFY2(testsupport::pdfText(pdf).contains(result),
                     qPrintable(testsupport::pdfText(pdf)));
        }
        QTRY_COMPARE(program.printer().testSeam().jobsOut(), 0);
        QCOMPARE(script.seen().size(), 0);
    }
}

namespace {

// A result as long results are written: one paragraph that runs on, then short ones.
QStringList longResult() {
    return {QStringLiteral("Вы умеете слушать собеседника и понимать его с полуслова, не "
                           "перебивая и не спеша с советами; люди охотно делятся с вами "
                           "своими заботами и возвращаются за новым разговором."),
            QStringLiteral("Вы замечаете, когда человеку трудно, и находите нужные слова."),
            QStringLiteral("Это редкое и ценное качество.")};
}

// The words of a text, in order, one blank apart. The text of the window's picture comes back
// from the PDF with a punctuation mark missing here and there, never a word.
QString wordsOf(const QString& text) {
    static const QRegularExpression notWord(QStringLiteral("\\W+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return text.split(notWord, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

} // namespace

// The result box shows what fits; the printout carries the whole result: the window's
// picture at the top of the first page, then, in the box's font, the text the box could not
// show, on as many pages as it takes, each line once.
void TestPrinting::wholeResultOnPaper_data() {
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("scrolledDown");
    QTest::addColumn<int>("leastPages");

    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("Абзац %1: спокойствие, внимание и терпение.").arg(i);
    QTest::newRow("size 25 bold, the last sentence below the box")
        << longResult() << QStringLiteral("sz25") << true << false << 1;
    QTest::newRow("size 25 bold, pages follow")
        << many << QStringLiteral("sz25") << true << false << 3;
    QTest::newRow("scrolled to the end, printed from the start")
        << many << QStringLiteral("sz20") << false << true << 2;
    QTest::newRow("size 8, all in the box")
        << longResult() << QStringLiteral("sz8") << false << false << 1;
}

void TestPrinting::wholeResultOnPaper() {
    QFETCH(QStringList, paragraphs);
    QFETCH(QString, size);
    QFETCH(bool, bold);
    QFETCH(bool, scrolledDown);
    QFETCH(int, leastPages);
    ORVISTA_REQUIRE_PRINT_QUEUE();
    testsupport::PrintCapture capture;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const auto backHome = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

    ModalBoxes boxes; // none expected
    ProgramSetup setup;
    setup.exitStep = [](int) {};
    Program program(std::move(setup));
    program.start();
    const QString result = paragraphs.join(QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(result);
    Form5& window = program.results();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(window.window()));
    const QHash<QString, QAction*> sizes{
        {"sz8", window.sz8}, {"sz20", window.sz20}, {"sz25", window.sz25}};
    sizes.value(size)->trigger();
    if (bold)
        window.mnuBold->trigger();
    QScrollBar* scroll = window.Text1->verticalScrollBar();
    if (scrolledDown)
        scroll->setValue(scroll->maximum());
    const int scrolledTo = scroll->value();

    QTest::mouseClick(window.Command1, Qt::LeftButton);
    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));

    // Every word in order, none twice over: no line lost, no line both in the picture and below.
    const QString printed = wordsOf(testsupport::pdfText(pdf));
    QVERIFY2(printed.contains(wordsOf(result)), qPrintable(printed));
    QVERIFY2(testsupport::pdfPageCount(pdf) >= leastPages,
             qPrintable(QString::number(testsupport::pdfPageCount(pdf))));
    QCOMPARE(scroll->value(), scrolledTo);
    QVERIFY2(boxes.seen().isEmpty(), qPrintable(boxes.seen().value(0).text));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
