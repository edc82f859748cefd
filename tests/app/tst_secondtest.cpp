// A second test taken while the results window of the first is still open, as happens when
// the next person starts from the main window's folder button: the results window shows (and
// so saves) the second result, not the first.

#include "app/program.h"
#include "platform/files/sequentialfiles.h"
#include "results/form5.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orvista;

namespace {

const QString example = QStringLiteral(ORVISTA_SOURCE_DIR "/tests/runner/data/example.tst");

} // namespace

class SecondTestTest : public QObject {
    Q_OBJECT
private slots:
    void resultsWindowShowsTheLatestResult();

private:
    // Opens the example test and answers every question with the option (0: none) until the
    // results window shows.
    void takeTest(Program& program, int option);
};

void SecondTestTest::takeTest(Program& program, int option) {
    Form1& form = program.form1();
    program.files().close(FileNumber::test);
    QCOMPARE(program.files().openInput(FileNumber::test, example), OpenStatus::Ok);
    QVERIFY(QuestionCountFile::write(program.files(), 2) != 0);
    form.testOpened();
    QRadioButton* const options[] = {nullptr, form.Check1, form.Check2, form.Check3};
    // The header and two questions, the wrap-up, the closing record.
    for (int press = 0; press < 4; ++press) {
        if (options[option])
            options[option]->setChecked(true);
        QTest::mouseClick(form.Command8, Qt::LeftButton);
    }
}

void SecondTestTest::resultsWindowShowsTheLatestResult() {
    QTemporaryDir runtime;
    QTemporaryDir folder;
    QVERIFY(runtime.isValid() && folder.isValid());
    qputenv("ORVISTA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));

    {
        ProgramSetup setup;
        setup.exitStep = [](int) {};
        Program program(std::move(setup));
        program.start();

        takeTest(program, 0);
        QVERIFY(program.results().isLoaded());
        QCOMPARE(program.results().Text1->toPlainText(), QStringLiteral("Итог 1"));

        takeTest(program, 3);
        QCoreApplication::processEvents(); // an earlier window's deletion
        QVERIFY(program.results().isLoaded());
        QCOMPARE(program.results().Text1->toPlainText(), QStringLiteral("Итог 4"));
        // The results window's load step ran for it: the question box is emptied.
        QVERIFY(program.form1().Text1->toPlainText().isEmpty());
    }
    QDir::setCurrent(previous);
}

QTEST_MAIN(SecondTestTest)
#include "tst_secondtest.moc"
