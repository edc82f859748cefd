// The lookup window as a real window on the offscreen platform, over result files in a
// temporary current folder and, for its printout, the real CUPS queue.

#include "support/ansibytes.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/modalboxes.h"
#include "support/printqueue.h"
#include "support/silentprintserver.h"

#include "platform/files/ansitext.h"
#include "platform/files/sequentialfiles.h"
#include "platform/print/windowprinter.h"
#include "results/form7.h"
#include "results/resultfile.h"
#include "testfile/filenumbers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace orvista;
using namespace orvista::testsupport;
using namespace std::chrono_literals;

namespace {

// The caption Label2 has before a result is shown; lookupFails expects to find it untouched after
// a failed lookup.
const QString label2Caption = QStringLiteral("Неправильно указано имя");
const QString noSuchFile =
    QStringLiteral("такого файла нет. возможно этот человек не проходил тестирование");

} // namespace

// Each case drives a fresh Form7 through show(), which runs the input box, fills Label2 and starts
// the printout. ModalBoxes answers the boxes from a script, so the script has to stand before
// show() is called, or the modal input box would wait for a user.
class TestForm7 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lookupFound_data();
    void lookupFound();
    void findsWhatSaveWrote_data();
    void findsWhatSaveWrote();
    void lookupFails_data();
    void lookupFails();
    void printsFoundResult();
    void printoutAnswerAfterTheWindowCloses();
    void secondShowWhileOpen();

private:
    // Shows the window, answering its input box and then OK on any message box.
    QList<SeenBox> showAnswering(const BoxAnswer& answer, int count);

    // The form is built over files_ and printer_, so it is declared last: members are destroyed in
    // reverse order, and the form goes first.
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    std::unique_ptr<SequentialFiles> files_;
    std::unique_ptr<WindowPrinter> printer_;
    std::unique_ptr<Form7> form_;
};

void TestForm7::initTestCase() {
    // lookupFails expects this name as the title of the message box.
    QApplication::setApplicationDisplayName(QStringLiteral("Orvista"));
}

void TestForm7::init() {
    // Comes first because the cases use relative names such as "Иванов", which have to land in
    // this folder and not where the test was started.
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    files_ = std::make_unique<SequentialFiles>();
    printer_ = std::make_unique<WindowPrinter>();
    // Reading tests print on a queue that is not there, so the printout fails the same way
    // on every machine; printsFoundResult prints for real.
    printer_->testSeam().setPrinterName(QStringLiteral("orvista-no-such-queue"));
    form_ = std::make_unique<Form7>(*files_, *printer_);
}

// The form goes before the files it works on, and the folder last. The printer stays until the
// next init() replaces it, when the old form is already gone.
void TestForm7::cleanup() {
    form_.reset();
    files_.reset();
    folder_.reset();
}

// `count` is the number of boxes expected, the input box included: with 2, `answer` goes to the
// input box and the loop queues one OK; with 1, no OK is queued.
QList<SeenBox> TestForm7::showAnswering(const BoxAnswer& answer, int count) {
    ModalBoxes boxes({answer});
    for (int i = 1; i < count; ++i)
        boxes.queue(ModalBoxes::accept());
    form_->show();
    // A printout's answer comes once the print service has given it.
    if (!QTest::qWaitFor(
            [&] { return boxes.seen().size() >= count && printer_->testSeam().jobsOut() == 0; }))
        qWarning() << "still waiting for a box or a printout's answer";
    // A mismatch only warns here; callers have to check the returned list themselves to fail the
    // case.
    if (boxes.unexpected() != 0 || !boxes.allAnswered())
        qWarning() << "boxes seen:" << boxes.seen().size() << "expected:" << count;
    return boxes.seen();
}

void TestForm7::lookupFound_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    // The expected text has a bare line feed where the file has CR LF, and lacks the file's last
    // line end.
    const QString result = QStringLiteral("Итог: вы спокойны, уравновешенны,\nнадёжны.");
    QTest::newRow("Windows-1251 with commas and lines")
        << "Иванов" << ansi(QStringLiteral("Итог: вы спокойны, уравновешенны,\r\nнадёжны.\r\n"))
        << result;
    // These characters do not exist in Windows-1251, so the lookup has to tell the two encodings
    // apart by the bytes alone.
    QTest::newRow("UTF-8") << "Петров" << QStringLiteral("Ответ ✓ 日本, всё\r\n").toUtf8()
                           << QStringLiteral("Ответ ✓ 日本, всё");
    QTest::newRow("no final line end") << "Сидоров" << ansi(QStringLiteral("итог")) << "итог";
    QTest::newRow("line feeds only")
        << "Сидоров" << ansi(QStringLiteral("а\nб\n")) << QStringLiteral("а\nб");
    // Of the two line ends one is dropped and the other becomes a line feed, which leaves "a\n".
    QTest::newRow("only the last line end goes")
        << "Сидоров" << QByteArray("a\r\n\r\n") << QStringLiteral("a\n");
    QTest::newRow("a quote is part of the text")
        << "Сидоров" << QByteArray("\"a\", b\r\n") << QStringLiteral("\"a\", b");
    QTest::newRow("markup shown as typed")
        << "Сидоров" << QByteArray("<b>a</b>\r\n") << QStringLiteral("<b>a</b>");
    QTest::newRow("name with a folder")
        << "люди/Иванов" << ansi(QStringLiteral("итог\r\n")) << "итог";
    // An empty result saved: the file holds its line end, and that is a result.
    QTest::newRow("an empty result") << "Сидоров" << QByteArray("\r\n") << "";
    QTest::newRow("an empty result, line feed only") << "Сидоров" << QByteArray("\n") << "";
}

void TestForm7::lookupFound() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    QVERIFY(writeFile(name, bytes));
    // Two boxes: the name, then the warning that init()'s absent queue brings about.
    const auto seen = showAnswering(ModalBoxes::type(name), 2);

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).kind, SeenBox::Kind::Input);
    QCOMPARE(seen.at(0).title, QStringLiteral("4"));
    QCOMPARE(seen.at(0).text, QStringLiteral("Укажите имя человека проходившего тестирование"));
    // The entry as the box offered it, not the name typed into it. The "default accepted" row of
    // lookupFails submits this same text.
    QCOMPARE(seen.at(0).entry, QStringLiteral("?"));
    // The printout was tried, and its failure said so.
    QCOMPARE(seen.at(1).icon, QMessageBox::Warning);
    QVERIFY2(seen.at(1).text.contains(QStringLiteral("не напечатан")), qPrintable(seen.at(1).text));

    QVERIFY(form_->isLoaded());
    QVERIFY(form_->window()->isVisible());
    QCOMPARE(form_->window()->windowTitle(), QStringLiteral("Распечатушка"));
    QVERIFY(!form_->window()->windowIcon().pixmap(16).isNull());
    QCOMPARE(form_->Label2->text(), shown);
    // The text comparison alone would miss a label that renders markup: text() returns "<b>a</b>"
    // either way, but only PlainText shows the tags.
    QCOMPARE(form_->Label2->textFormat(), Qt::PlainText);
    QVERIFY(!files_->isOpen(FileNumber::resultLookup));
}

void TestForm7::findsWhatSaveWrote_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Windows-1251") << QStringLiteral("Итог, второй итог\nи третий");
    QTest::newRow("beyond Windows-1251") << QStringLiteral("Ответ ✓ 日本,\nконец");
    // Blanks at both ends, a tab and a no-break space: any trimming on the way out or back would
    // show.
    QTest::newRow("blanks kept") << QStringLiteral("  отступ\tи\u00a0пробел ");
    QTest::newRow("empty") << QString();
}

void TestForm7::findsWhatSaveWrote() {
    QFETCH(QString, text);
    QString error;
    QVERIFY2(ResultFile::save(*files_, QStringLiteral("Иванов"), text, Placing::Replace, error) ==
                 ResultFile::SaveOutcome::Saved,
             qPrintable(error));
    // The optional around the text matters for the empty row: a saved empty result has to come
    // back as an empty string, not as nullopt, which would mean nothing was found.
    QCOMPARE(ResultFile::lookUp(*files_, QStringLiteral("Иванов")), std::optional(text));
}

void TestForm7::lookupFails_data() {
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<QByteArray>("bytes"); // of the file "Иванов"; null: no such file

    // The file exists here, so the failure comes from cancelling and not from a missing file.
    QTest::newRow("cancelled") << ModalBoxes::cancel() << ansi(QStringLiteral("итог\r\n"));
    QTest::newRow("default accepted") << ModalBoxes::accept() << QByteArray();
    QTest::newRow("empty name") << ModalBoxes::type("") << QByteArray();
    QTest::newRow("no such file") << ModalBoxes::type("Петров") << ansi(QStringLiteral("итог\r\n"));
    // An empty but non-null array, so the file is created with no bytes. Without even a line end
    // it is no result, unlike the "an empty result" rows of lookupFound.
    QTest::newRow("empty file") << ModalBoxes::type("Иванов") << QByteArray("");
    QTest::newRow("binary file") << ModalBoxes::type("Иванов")
                                 << QByteArray::fromHex(
                                        "89504e470d0a1a0a0000000d49484452000000010000000108060000");
    QTest::newRow("a folder") << ModalBoxes::type("папка") << QByteArray();
    // Opening it works, but reading to its end would never finish, so a lookup without a bound
    // would hang here.
    QTest::newRow("a device that never ends") << ModalBoxes::type("/dev/zero") << QByteArray();
}

// Every row has to end alike: the same plain message, the window still up and the file number free
// again.
void TestForm7::lookupFails() {
    QFETCH(BoxAnswer, answer);
    QFETCH(QByteArray, bytes);

    QVERIFY(QDir().mkdir(QStringLiteral("папка")));
    if (!bytes.isNull())
        QVERIFY(writeFile(QStringLiteral("Иванов"), bytes));
    const auto seen = showAnswering(answer, 2);

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).kind, SeenBox::Kind::Input);
    const SeenBox message = seen.at(1);
    QCOMPARE(message.kind, SeenBox::Kind::Message);
    QCOMPARE(message.text, noSuchFile);
    // No icon sets this message apart from the warning a failed printout gives.
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(message.title, QStringLiteral("Orvista"));

    QVERIFY(form_->window()->isVisible());
    QCOMPARE(form_->Label2->text(), label2Caption);
    QVERIFY(!files_->isOpen(FileNumber::resultLookup));
}

void TestForm7::printsFoundResult() {
    ORVISTA_REQUIRE_PRINT_QUEUE();
    // Replaces the absent queue set by init(), which would make this printout fail.
    printer_->testSeam().setPrinterName(QString());
    QVERIFY(writeFile(QStringLiteral("Иванов"), ansi(QStringLiteral("Итог: вы спокойны, "
                                                                    "уравновешенны.\r\nВторая "
                                                                    "строка.\r\n"))));
    // Has to be in place before show(), which starts the printout.
    PrintCapture capture;
    QVERIFY2(capture.error().isEmpty(), qPrintable(capture.error()));

    const auto seen = showAnswering(ModalBoxes::type("Иванов"), 1);
    QCOMPARE(seen.size(), 1); // no message: the printout went
    QVERIFY(form_->window()->isVisible());

    const QString pdf = capture.waitForPdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(capture.error()));
    // Folds line breaks and runs of blanks into single spaces, so the page's layout cannot break
    // the searches below.
    const QString printed = pdfText(pdf).simplified();
    QVERIFY2(printed.contains(QStringLiteral("Итог: вы спокойны, уравновешенны.")),
             qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("Вторая строка.")), qPrintable(printed));
}

// The print service never answers: the window is up meanwhile, and once the time is up the
// user is told, even when the window has been closed by then.
void TestForm7::printoutAnswerAfterTheWindowCloses() {
    testsupport::SilentPrintServer server;
    QVERIFY2(server.isListening(), qPrintable(server.error()));
    printer_->testSeam().setPrinterName(QString());
    // Keeps the wait for the silent server to a second.
    printer_->testSeam().setAnswerLimit(1000ms);
    writeFile(QStringLiteral("Иванов"), ansi(QStringLiteral("итог\r\n")));
    // The second answer is for the message that comes after the window has closed, so the script
    // has to outlive close().
    ModalBoxes script({ModalBoxes::type("Иванов"), ModalBoxes::accept()});
    form_->show();
    QVERIFY(form_->window()->isVisible());
    // Checked straight after show() with no waiting: the text is up while the printout is still
    // unanswered.
    QCOMPARE(form_->Label2->text(), QStringLiteral("итог"));
    QCOMPARE(script.seen().size(), 1);

    form_->window()->close();
    QVERIFY(!form_->isLoaded());
    // Polls and goes on as soon as the second box is seen; the 30 seconds are only the upper bound
    // over the one-second limit.
    QTRY_COMPARE_WITH_TIMEOUT(script.seen().size(), 2, 30000);
    QVERIFY2(script.seen().at(1).text.contains(QStringLiteral("служба печати не ответила")),
             qPrintable(script.seen().at(1).text));
}

void TestForm7::secondShowWhileOpen() {
    // Cancelling still gives two boxes, the input box and the "no such file" message, and leaves
    // the window open.
    showAnswering(ModalBoxes::cancel(), 2);
    QVERIFY(form_->window()->isVisible());
    const QLabel* label = form_->Label2;

    {
        // An empty script, so any box the second show() opened would be recorded. The block ends
        // it before showAnswering sets up its own.
        ModalBoxes none;
        form_->show();
        // Gives a box that opens only from the event loop time to appear.
        QTest::qWait(50);
        QCOMPARE(none.seen().size(), 0);
    }
    QVERIFY(form_->window()->isVisible());
    QCOMPARE(form_->Label2.data(), label); // the same window, not loaded again

    // The close box unloads it; the next show asks again.
    form_->window()->close();
    QVERIFY(!form_->isLoaded());
    const auto seen = showAnswering(ModalBoxes::cancel(), 2);
    // Both boxes again, so the form was loaded anew and not merely shown.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).kind, SeenBox::Kind::Input);
}

QTEST_MAIN(TestForm7)
#include "tst_form7.moc"
