// A test taken and saved through the real windows of a real Program leaves its row in the
// journal of saved results: the test's name and question count, the total and the result
// number as the runner itself holds and selects them, and the text saved.

#include "support/csvreader.h"
#include "support/modalboxes.h"

#include "app/program.h"
#include "platform/files/ansitext.h"
#include "testfile/scorebands.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvista;
using namespace orvista::testsupport;
using testsupport::ModalBoxes;

namespace {

// Two questions; the scores of an answer stand in the record after it (one record late).
QByteArray twoQuestions(const QString& limits, const QString& question2Scores,
                        const QString& wrapUpScores) {
    const QStringList s2 = question2Scores.split(QLatin1Char(' '));
    const QStringList s3 = wrapUpScores.split(QLatin1Char(' '));
    const QString text =
        QStringLiteral("\"Ответ\",0,%1\r\n"
                       "\"Вопрос 1\",\"да\",1,\"нет\",2,\"не знаю\",4\r\n"
                       "\"Вопрос 2\",\"часто\",%2,\"редко\",%3,\"никогда\",%4\r\n"
                       "\"Спасибо за ответы\",,%5,,%6,,%7\r\n"
                       "\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\",\"Итог 3\","
                       "\"Итог 4, последний\",,\r\n")
            .arg(limits, s2.value(0), s2.value(1), s2.value(2), s3.value(0), s3.value(1),
                 s3.value(2));
    QByteArray bytes;
    encodeAnsi(text, bytes);
    return bytes;
}

const QByteArray usual = twoQuestions(QStringLiteral("10,10,20,20,30"), QStringLiteral("10 20 40"),
                                      QStringLiteral("100 200 400"));
// Band 2 starts at 15, band 1 ends below 10: a total of 10 to 14 selects no result.
const QByteArray gapped = twoQuestions(QStringLiteral("10,15,20,20,30"), QStringLiteral("12 3 5"),
                                       QStringLiteral("0 0.5 0"));

} // namespace

class SaveJournalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowOfATestTaken_data();
    void rowOfATestTaken();
    void rowOfTheResultShown();

private:
    void openChooser();
    void pick(const QString& name);
    // Takes the test picked: `answers` holds the option chosen on each screen before its
    // press, 0 for none (the first entry is chosen before the first press).
    void takeTest(const QString& name, const QList<int>& answers);
    void save(const QString& name);
    QList<QStringList> journalRows();

    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
    std::unique_ptr<Program> program_;
};

void SaveJournalTest::initTestCase() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    // A lock of our own, apart from any copy of the program running on this machine.
    qputenv("ORVISTA_RUNTIME_DIR", runtime_->path().toLocal8Bit());
}

void SaveJournalTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    previousFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_->path()));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("обычный.tst"), usual},
                                      std::pair{QStringLiteral("с пробелом.tst"), gapped}}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    ProgramSetup setup;
    setup.exitStep = [](int) {};
    program_ = std::make_unique<Program>(std::move(setup));
    program_->start();
}

void SaveJournalTest::cleanup() {
    program_.reset();
    QDir::setCurrent(previousFolder_);
    folder_.reset();
}

void SaveJournalTest::openChooser() {
    QTest::mouseClick(program_->form1().Command2, Qt::LeftButton);
    QVERIFY(program_->chooser().isLoaded());
}

void SaveJournalTest::pick(const QString& name) {
    QListWidget* list = program_->chooser().File1;
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

void SaveJournalTest::takeTest(const QString& name, const QList<int>& answers) {
    openChooser();
    if (QTest::currentTestFailed())
        return;
    pick(name);
    QTest::mouseClick(program_->chooser().Command1, Qt::LeftButton);
    Form1& main = program_->form1();
    QVERIFY(main.Command8->isEnabled());
    for (int screen = 0; screen < answers.size(); ++screen) {
        QRadioButton* options[] = {main.Check1, main.Check2, main.Check3};
        if (const int option = answers.at(screen); option != 0) {
            // On the round mark: a click beyond the caption is none on the button.
            QRadioButton* chosen = options[option - 1];
            QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(8, chosen->height() / 2));
            QVERIFY(chosen->isChecked());
        }
        QTest::mouseClick(main.Command8, Qt::LeftButton);
    }
}

void SaveJournalTest::save(const QString& name) {
    ModalBoxes script({ModalBoxes::type(name)});
    QTest::mouseClick(program_->results().Command3, Qt::LeftButton);
    QCOMPARE(script.seen().size(), 1); // the name, and no message after it
}

QList<QStringList> SaveJournalTest::journalRows() {
    QFile journal(QStringLiteral("journal.csv"));
    if (!journal.open(QIODevice::ReadOnly))
        return {};
    const testsupport::Csv csv = testsupport::parseCsv(journal.readAll());
    if (!csv.error.isEmpty())
        qWarning() << csv.error;
    return csv.rows;
}

void SaveJournalTest::rowOfATestTaken_data() {
    QTest::addColumn<QString>("test");
    QTest::addColumn<QList<int>>("answers"); // before the first press, question 1, 2, wrap-up
    QTest::addColumn<QString>("score");      // as the journal shows it
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("text");

    const QString usualName = QStringLiteral("обычный.tst");
    const QString gappedName = QStringLiteral("с пробелом.tst");
    QTest::newRow("no option chosen: no score, result 1")
        << usualName << QList<int>{0, 0, 0, 0} << ""
        << "1"
        << "Итог 1";
    QTest::newRow("a total at band 2's lower limit") << usualName << QList<int>{0, 1, 0, 0} << "10"
                                                     << "2"
                                                     << "Итог 2";
    QTest::newRow("both answered, band 4") << usualName << QList<int>{0, 2, 3, 0} << "420"
                                           << "4"
                                           << "Итог 4, последний";
    QTest::newRow("an option chosen before the first press, scored with question 1")
        << usualName << QList<int>{3, 0, 0, 0} << "4"
        << "1"
        << "Итог 1";
    QTest::newRow("an option on the wrap-up screen adds nothing")
        << usualName << QList<int>{0, 3, 0, 2} << "40"
        << "4"
        << "Итог 4, последний";
    QTest::newRow("a total between bands: no result number")
        << gappedName << QList<int>{0, 1, 0, 0} << "12"
        << ""
        << "Теперь можно нажать Ответ";
    QTest::newRow("a fraction in the total") << gappedName << QList<int>{0, 3, 2, 0} << "5.5"
                                             << "1"
                                             << "Итог 1";
}

void SaveJournalTest::rowOfATestTaken() {
    QFETCH(QString, test);
    QFETCH(QList<int>, answers);
    QFETCH(QString, score);
    QFETCH(QString, result);
    QFETCH(QString, text);

    takeTest(test, answers);
    QVERIFY(program_->results().isLoaded());
    QCOMPARE(program_->results().Text1->toPlainText(), text);
    save(QStringLiteral("Иванов"));

    // The runner's own view of the test just taken.
    const TestState& state = program_->form1().testState();
    const int band = selectedResult(state.score.toNumber(), state.bands());
    QCOMPARE(state.score.toText(), score);
    QCOMPARE(band ? QString::number(band) : QString(), result);

    const QList<QStringList> rows = journalRows();
    QCOMPARE(rows.size(), 2);
    const QStringList row = rows.at(1);
    QCOMPARE(row.size(), 7);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                 .match(row.at(0))
                 .hasMatch(),
             qPrintable(row.at(0)));
    QCOMPARE(row.mid(1), (QStringList{QStringLiteral("Иванов"), test, QStringLiteral("2"), score,
                                      result, text}));
}

void SaveJournalTest::rowOfTheResultShown() {
    // The results window still shows the first test's result when a second test ends: the
    // row of a Save then is the first test's, as is the text saved.
    takeTest(QStringLiteral("обычный.tst"), {0, 2, 3, 0});
    QVERIFY(program_->results().isLoaded());
    takeTest(QStringLiteral("с пробелом.tst"), {0, 1, 0, 0});
    QCOMPARE(program_->results().Text1->toPlainText(), QStringLiteral("Итог 4, последний"));
    save(QStringLiteral("Петров"));
    // After Next test the window shows the second test's next result.
    QTest::mouseClick(program_->results().Command4, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    takeTest(QStringLiteral("с пробелом.tst"), {0, 1, 0, 0});
    QVERIFY(program_->results().isLoaded());
    QCOMPARE(program_->results().Text1->toPlainText(), QStringLiteral("Теперь можно нажать Ответ"));
    save(QStringLiteral("Сидоров"));

    const QList<QStringList> rows = journalRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).mid(1),
             (QStringList{QStringLiteral("Петров"), QStringLiteral("обычный.tst"),
                          QStringLiteral("2"), QStringLiteral("420"), QStringLiteral("4"),
                          QStringLiteral("Итог 4, последний")}));
    QCOMPARE(rows.at(2).mid(1),
             (QStringList{QStringLiteral("Сидоров"), QStringLiteral("с пробелом.tst"),
                          QStringLiteral("2"), QStringLiteral("12"), QString(),
                          QStringLiteral("Теперь можно нажать Ответ")}));
}

QTEST_MAIN(SaveJournalTest)
#include "tst_savejournal.moc"
