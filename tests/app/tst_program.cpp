// The windows as the one Program wires them, driven as the user goes from one to the next:
// a test taken to its result, Next test, and the next test taken afresh.

#include "support/ansibytes.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/lockfolder.h"
#include "support/modalboxes.h"

#include "app/program.h"
#include "testfile/filenumbers.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// Built from the source folder, because init() reads this file after it has set up the temporary
// current folder.
const QString example = QStringLiteral(ORVISTA_SOURCE_DIR "/tests/runner/data/example.tst");

// One question; its wrap-up scores 5 for the first option.
QByteArray otherTest() {
    // The first record ends with the band limits: a total of 5 reaches the lower limit of band 2,
    // so it gives "Другой 2". An answer's scores stand one record late, so those of the only
    // question are in the "Конец" record.
    return ansi(QStringLiteral("\"Ответ\",0,5,5,10,10,20\r\n"
                               "\"Другой вопрос\",\"а\",0,\"б\",0,\"в\",0\r\n"
                               "\"Конец\",,5,,0,,0\r\n"
                               "\"Теперь можно нажать Ответ\",\"Другой 1\",\"Другой 2\","
                               "\"Другой 3\",\"Другой 4\",,\r\n"));
}

} // namespace

// Each data row gets a fresh folder and a fresh Program from init(). nextTest() then goes through
// pick() and takeTest() twice on that same Program, so whatever the first test leaves behind would
// show in the second.
class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nextTest_data();
    void nextTest();

private:
    void pick(const QString& name);
    // Answers with the options given (0: none) press by press until the results window shows.
    void takeTest(const QList<int>& answers);

    // Members are destroyed in reverse order, so the Program goes before the folders it runs in,
    // the same order cleanup() keeps.
    std::unique_ptr<LockFolder> lockFolder_;
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    std::unique_ptr<Program> program_;
    int exits_ = 0;
};

void ProgramTest::initTestCase() {
    lockFolder_ = std::make_unique<LockFolder>();
    QVERIFY(lockFolder_->isValid());
}

void ProgramTest::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    const auto exampleBytes = readFile(example);
    QVERIFY(exampleBytes);
    // The relative names put both tests in the temporary folder, where pick() looks for them in
    // the chooser's list.
    QVERIFY(writeFile(QStringLiteral("пример.tst"), *exampleBytes));
    QVERIFY(writeFile(QStringLiteral("другой.tst"), otherTest()));
    exits_ = 0;
    ProgramSetup setup;
    // Counts the calls, so that nextTest() can check that going on to another test never ends the
    // program.
    setup.exitStep = [this](int) { ++exits_; };
    program_ = std::make_unique<Program>(std::move(setup));
    program_->start();
    QVERIFY(program_->form1().isLoaded());
}

void ProgramTest::cleanup() {
    program_.reset();
    folder_.reset();
}

void ProgramTest::pick(const QString& name) {
    Form2& chooser = program_->chooser();
    QVERIFY(chooser.isLoaded());
    QVERIFY(chooser.window()->isVisible());
    const QList<QListWidgetItem*> found = chooser.File1->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    // The item's rectangle is in viewport coordinates, and the viewport is what takes a list's
    // mouse clicks.
    QTest::mouseClick(chooser.File1->viewport(), Qt::LeftButton, {},
                      chooser.File1->visualItemRect(found.first()).center());
    QTest::mouseClick(chooser.Command1, Qt::LeftButton);
    QVERIFY(!chooser.window()->isVisible());
}

// The list needs one entry for each press: one to start, one per question and one for the wrap-up.
// The results must be absent before every press and present after the last, so a list too short or
// too long fails. Options run from 1 to 3.
void ProgramTest::takeTest(const QList<int>& answers) {
    Form1& main = program_->form1();
    QCOMPARE(main.Command8->text(), QStringLiteral("Начать тестирование"));
    QRadioButton* const options[] = {main.Check1, main.Check2, main.Check3};
    for (const int answer : answers) {
        QVERIFY(!program_->results().isLoaded());
        if (answer > 0)
            QTest::mouseClick(options[answer - 1], Qt::LeftButton, {},
                              QPoint(10, options[answer - 1]->height() / 2));
        QTest::mouseClick(main.Command8, Qt::LeftButton);
    }
    QVERIFY(program_->results().isLoaded());
    QVERIFY(program_->results().window()->isVisible());
}

void ProgramTest::nextTest_data() {
    QTest::addColumn<QString>("next");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("result");

    // Nothing answered: the high score of the first test must not carry over.
    QTest::newRow("the same test again") << "пример.tst" << QList<int>{0, 0, 0, 0} << "Итог 1";
    // Three presses for one question: option 1 scores 5, which selects the second result.
    QTest::newRow("another test") << "другой.tst" << QList<int>{0, 1, 0} << "Другой 2";
}

void ProgramTest::nextTest() {
    QFETCH(QString, next);
    QFETCH(QList<int>, answers);
    QFETCH(QString, result);
    ModalBoxes boxes; // none is expected on the way

    QTest::mouseClick(program_->form1().Command2, Qt::LeftButton);
    pick(QStringLiteral("пример.tst"));
    takeTest({0, 2, 3, 0}); // 20 + 400
    // A failed check in a helper returns only from that helper, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(program_->results().Text1->toPlainText(), QStringLiteral("Итог 4"));

    // QPointer turns null when the widget is destroyed, which shows that the old window is really
    // gone and not just hidden.
    const QPointer<QWidget> firstMain = program_->form1().window();
    QTest::mouseClick(program_->results().Command4, Qt::LeftButton);
    // Deletions put off with deleteLater() wait for an event loop; they are delivered here, before
    // the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The results window is gone, the main window loaded afresh and the chooser up.
    QVERIFY(!program_->results().isLoaded());
    QVERIFY(firstMain.isNull());
    Form1& main = program_->form1();
    QVERIFY(main.isLoaded());
    QVERIFY(main.window()->isVisible());
    QVERIFY(!main.Command8->isEnabled());
    QCOMPARE(main.Command8->text(), QStringLiteral("Откройте файл теста"));
    QVERIFY(main.Text1->toPlainText().startsWith(QStringLiteral("Тест Вы можете")));
    QVERIFY(!program_->files().isOpen(FileNumber::test));
    QCOMPARE(main.testState().recordsRead, 0);
    QVERIFY(main.testState().score.isEmpty());

    // Command2 is not pressed this time, as Next test has already brought up the chooser.
    pick(next);
    takeTest(answers);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(program_->results().Text1->toPlainText(), result);
    QVERIFY(!program_->hasEnded());
    QCOMPARE(exits_, 0);
    QCOMPARE(boxes.seen().size(), 0);
}

QTEST_MAIN(ProgramTest)
#include "tst_program.moc"
