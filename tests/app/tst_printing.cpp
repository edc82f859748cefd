// Printing through the real windows of a real Program, ended by the user before the print
// service has answered: the end is immediate, nothing comes of the job afterwards, and the
// job itself goes on to the queue by itself.

#include "support/modalboxes.h"
#include "support/printqueue.h"
#include "support/silentprintserver.h"

#include "app/program.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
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
        Program program;
        program.setExitStep([&exits](int) { ++exits; });
        program.printer().setAnswerLimit(1s);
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
        QTRY_COMPARE(program.printer().jobsOut(), 0);
        QCOMPARE(script.seen().size(), 0);
    }
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
