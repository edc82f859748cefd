// The big button's press on real test files, with a real "tempa" in a temporary current
// folder; only the window is replaced by a plain record of what the press shows.

#include "support/ansibytes.h"
#include "support/currentfolder.h"
#include "support/files.h"
#include "support/peakmemory.h"
#include "support/recordedview.h"
#include "support/sparsefile.h"

#include "platform/files/sequentialfiles.h"
#include "runner/testpress.h"
#include "testfile/fieldreader.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QTest>
#include <array>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

const QString closingLine =
    QStringLiteral("\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\",\"Итог 3\",\"Итог 4\",,");

} // namespace

class TestPressTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void exampleProgress();
    void exampleScoring_data();
    void exampleScoring();
    void scoresComeFromTheRecordAfter();
    void bands_data();
    void bands();
    void headerOnly();
    void noClosingRecord();
    void cutShortInsideRecord();
    void recordsAfterClosing();
    void questionCountFile_data();
    void questionCountFile();
    void secondTestGetsFreshResult();
    void numberOneNotOpen();
    void overlongLine();

private:
    // Writes the lines as a Windows-1251 test file and opens it under number 1.
    void openTest(const QStringList& lines);
    void openExample();
    void writeTempa(int count) { QVERIFY(QuestionCountFile::write(files_, count) != 0); }
    void press() { pressCommand8(state_, files_, view_); }

    std::unique_ptr<TemporaryCurrentFolder> folder_;
    SequentialFiles files_;
    TestState state_;
    RecordedView view_;
};

void TestPressTest::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    QVERIFY(folder_->isValid());
    state_ = TestState();
    view_ = RecordedView();
}

void TestPressTest::cleanup() {
    // The fill is placed in the strip's own scale: from its top left, over its whole height.
    QVERIFY(view_.fillsAnchored);
    files_.closeAll();
    folder_.reset();
}

void TestPressTest::openTest(const QStringList& lines) {
    const QString name = QStringLiteral("t.tst");
    QVERIFY(writeFile(name, ansi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
    QCOMPARE(files_.openInput(FileNumber::test, name), OpenStatus::Ok);
}

void TestPressTest::openExample() {
    // Two questions, limits 10, 10, 20, 20, 30; question 1 scores a selection made before
    // the first press with 1, 2, 4, question 2 scores question 1 with 10, 20, 40 and the
    // wrap-up record scores question 2 with 100, 200, 400.
    QCOMPARE(files_.openInput(FileNumber::test, QStringLiteral(ORVISTA_TEST_DATA "/example.tst")),
             OpenStatus::Ok);
    writeTempa(2);
}

void TestPressTest::exampleProgress() {
    openExample();
    struct Step {
        const char* text;
        std::array<const char*, 3> options;
        double progress;
    };
    const Step steps[] = {
        {"Вопрос 1", {"да", "нет", "не знаю"}, 50},
        {"Вопрос 2", {"часто", "редко", "никогда"}, 75},
        {"Спасибо за ответы", {"", "", ""}, 100},
    };
    for (const Step& step : steps) {
        press();
        QCOMPARE(view_.caption, nextQuestionCaption);
        QCOMPARE(view_.text, QString::fromUtf8(step.text));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(view_.options[i], QString::fromUtf8(step.options[i]));
        QCOMPARE(state_.progress.toNumber(), step.progress);
        QCOMPARE(view_.fillWidth, step.progress);
        QCOMPARE(view_.resultsShown, 0);
    }
    QCOMPARE(state_.recordsRead, 4); // the header was read and passed over in the first press
    QCOMPARE(state_.questionTotal.toNumber(), 4.0);

    press();
    QCOMPARE(state_.recordsRead, 5);
    QCOMPARE(state_.progress.toNumber(), 125.0);
    QCOMPARE(view_.resultsShown, 1);
    QCOMPARE(view_.text, QStringLiteral("Итог 1")); // nothing answered: an empty score is 0
    QCOMPARE(view_.clipboard, view_.text);
    QCOMPARE(state_.resultText4.toText(), QStringLiteral("Итог 4"));

    // Finished: a further press finds the end of the file and only sets the caption.
    view_.caption.clear();
    view_.text.clear();
    press();
    QCOMPARE(view_.caption, nextQuestionCaption);
    QCOMPARE(view_.text, QString());
    QCOMPARE(view_.resultsShown, 1);
}

void TestPressTest::exampleScoring_data() {
    // The option selected before each of the four presses (0: none).
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("scored");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("result");

    QTest::newRow("option 2 then option 3")
        << QList<int>{0, 2, 3, 0} << true << 420.0 << QStringLiteral("Итог 4");
    QTest::newRow("no selection at all")
        << QList<int>{0, 0, 0, 0} << false << 0.0 << QStringLiteral("Итог 1");
    QTest::newRow("selected before the first press")
        << QList<int>{3, 0, 0, 0} << true << 4.0 << QStringLiteral("Итог 1");
    QTest::newRow("wrap-up screen adds nothing")
        << QList<int>{0, 1, 0, 3} << true << 10.0 << QStringLiteral("Итог 2");
}

void TestPressTest::exampleScoring() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, scored);
    QFETCH(double, score);
    QFETCH(QString, result);

    openExample();
    for (int i = 0; i < answers.size(); ++i) {
        view_.select(answers[i]);
        press();
        // A press that shows a question clears the choice; the closing record does not.
        if (i < answers.size() - 1)
            QCOMPARE(view_.selected, (std::array<bool, 3>{}));
    }
    QCOMPARE(state_.score.isEmpty(), !scored);
    QCOMPARE(state_.score.toNumber(), score);
    QCOMPARE(view_.text, result);
    QCOMPARE(view_.clipboard, result);
}

// The options answered to a question score in the record after it (fields 3, 5 and 7):
// question 1's own scores are never used, question 2's answer scores in the wrap-up record.
void TestPressTest::scoresComeFromTheRecordAfter() {
    openTest({QStringLiteral("\"Ответ\",0,10,10,20,20,30"),
              QStringLiteral("\"Вопрос 1\",\"Да\",0,\"Нет\",0,\"Не знаю\",0"),
              QStringLiteral("\"Вопрос 2\",\"Да\",1,\"Нет\",7,\"Не знаю\",100"),
              QStringLiteral("\"Спасибо\",,1000,,10000,,11"), closingLine});
    writeTempa(2);
    // Option 2 on question 1, option 3 on question 2.
    for (const int answer : {0, 2, 3, 0}) {
        view_.select(answer);
        press();
    }
    QCOMPARE(view_.resultsShown, 1);
    QCOMPARE(state_.score.toNumber(), 18.0); // 7 + 11
    QCOMPARE(view_.text, QStringLiteral("Итог 2"));
    QCOMPARE(view_.clipboard, QStringLiteral("Итог 2"));
}

void TestPressTest::bands_data() {
    QTest::addColumn<QString>("limits"); // header fields 3 to 7
    QTest::addColumn<QString>("score");  // the one answer's score; empty: nothing chosen
    QTest::addColumn<QString>("result");

    const QString ascending = QStringLiteral("10,10,20,20,30");
    const QString none = QStringLiteral("Теперь можно нажать Ответ");
    const struct {
        const char* name;
        QString limits;
        const char* score;
        QString result;
    } rows[] = {
        {"5 below band 1", ascending, "5", QStringLiteral("Итог 1")},
        {"10 at band 2", ascending, "10", QStringLiteral("Итог 2")},
        {"19 in band 2", ascending, "19", QStringLiteral("Итог 2")},
        {"20 at band 3", ascending, "20", QStringLiteral("Итог 3")},
        {"29 in band 3", ascending, "29", QStringLiteral("Итог 3")},
        {"30 at band 4", ascending, "30", QStringLiteral("Итог 4")},
        {"35 above band 4", ascending, "35", QStringLiteral("Итог 4")},
        {"empty score counts as 0", ascending, "", QStringLiteral("Итог 1")},
        {"fraction below a limit", ascending, "9.5", QStringLiteral("Итог 1")},
        {"gap between bands 1 and 2", QStringLiteral("10,15,20,20,30"), "12", none},
        {"equal to lower limit above upper", QStringLiteral("10,15,12,20,30"), "15", none},
        {"above lower limit above upper", QStringLiteral("10,15,12,20,30"), "16",
         QStringLiteral("Итог 2")},
        {"later test replaces earlier", QStringLiteral("10,0,20,20,30"), "5",
         QStringLiteral("Итог 2")},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.limits << QString::fromLatin1(row.score) << row.result;
}

void TestPressTest::bands() {
    QFETCH(QString, limits);
    QFETCH(QString, score);
    QFETCH(QString, result);

    openTest({QStringLiteral("\"Ответ\",0,") + limits,
              QStringLiteral("\"В\",\"а\",0,\"б\",0,\"в\",0"),
              QStringLiteral("\"Конец\",,%1,,0,,0").arg(score), closingLine});
    writeTempa(1);
    press();
    view_.select(score.isEmpty() ? 0 : 1);
    press();
    press();
    QCOMPARE(view_.resultsShown, 1);
    QCOMPARE(view_.text, result);
    QCOMPARE(view_.clipboard, result);
}

void TestPressTest::headerOnly() {
    openTest({QStringLiteral("\"Ответ\",0,10,10,20,20,30")});
    writeTempa(-2);
    view_.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    press();
    QCOMPARE(view_.text, QStringLiteral("Ответ"));
    QCOMPARE(view_.options[1], QStringLiteral("b"));
    QCOMPARE(view_.caption, nextQuestionCaption);
    QCOMPARE(state_.band3Upper.toNumber(), 30.0);
    QCOMPARE(state_.recordsRead, 1);
    QVERIFY(files_.atEnd(FileNumber::test));
}

void TestPressTest::noClosingRecord() {
    openTest({QStringLiteral("\"Ответ\",0,10,10,20,20,30"),
              QStringLiteral("\"В1\",\"а\",0,\"б\",0,\"в\",0"),
              QStringLiteral("\"Конец\",,5,,0,,0")});
    writeTempa(0);
    for (int i = 0; i < 4; ++i) {
        view_.select(1);
        press();
    }
    QCOMPARE(view_.text, QStringLiteral("Конец"));
    QCOMPARE(view_.resultsShown, 0);
    QCOMPARE(state_.recordsRead, 3);
    QCOMPARE(state_.score.toNumber(), 5.0);
}

void TestPressTest::cutShortInsideRecord() {
    openTest({QStringLiteral("\"Ответ\",0,10,10,20,20,30"),
              QStringLiteral("\"В1\",\"а\",1,\"б\",2,\"в\",4"), QStringLiteral("\"В2\",\"ж\",8")});
    writeTempa(0);
    press();
    view_.select(2);
    press();
    // Fields 1 to 3 are the new record's, 4 to 7 still question 1's.
    QCOMPARE(view_.text, QStringLiteral("В2"));
    QCOMPARE(view_.options[0], QStringLiteral("ж"));
    QCOMPARE(view_.options[1], QStringLiteral("б"));
    QCOMPARE(state_.score.toNumber(), 2.0);
    QCOMPARE(state_.recordsRead, 3);
    press();
    QCOMPARE(state_.recordsRead, 3);
}

void TestPressTest::recordsAfterClosing() {
    openTest({QStringLiteral("\"Ответ\",0,10,10,20,20,30"), QStringLiteral("\"Конец\",,0,,0,,0"),
              closingLine, QStringLiteral("\"Лишний\",\"x\",0,\"y\",0,\"z\",0")});
    writeTempa(-1);
    press();
    press();
    // The closing record's result went out, then the same press read on.
    QCOMPARE(view_.resultsShown, 1);
    QCOMPARE(view_.clipboard, QStringLiteral("Итог 1"));
    QCOMPARE(view_.text, QStringLiteral("Лишний"));
    QCOMPARE(view_.options[2], QStringLiteral("z"));
    QCOMPARE(state_.recordsRead, 4);
}

void TestPressTest::questionCountFile_data() {
    // What "tempa" holds ("" absent), the values left before the press, and after it.
    QTest::addColumn<QByteArray>("tempa");
    QTest::addColumn<double>("totalBefore");
    QTest::addColumn<double>("progressBefore");
    QTest::addColumn<double>("totalAfter");
    QTest::addColumn<double>("progressAfter");
    QTest::addColumn<double>("fillAfter");

    // The first press reads two records: the total is read and raised by 2 for each.
    QTest::newRow("absent: grows by 2 a record")
        << QByteArray() << 6.0 << 30.0 << 10.0 << 20.0 << 20.0;
    QTest::newRow("empty: grows by 2 a record")
        << QByteArray("") << 6.0 << 30.0 << 10.0 << 20.0 << 20.0;
    QTest::newRow("zero total: progress kept")
        << QByteArray("-2 \r\n") << 6.0 << 30.0 << 0.0 << 30.0 << 30.0;
    QTest::newRow("negative progress: fill kept")
        << QByteArray("-4 \r\n") << 6.0 << 30.0 << -2.0 << -100.0 << -1.0;
    QTest::newRow("read afresh for every record")
        << QByteArray(" 3 \r\n") << 6.0 << 30.0 << 5.0 << 40.0 << 40.0;
}

void TestPressTest::questionCountFile() {
    QFETCH(QByteArray, tempa);
    QFETCH(double, totalBefore);
    QFETCH(double, progressBefore);
    QFETCH(double, totalAfter);
    QFETCH(double, progressAfter);
    QFETCH(double, fillAfter);

    openTest({QStringLiteral("\"Ответ\",0,10,10,20,20,30"),
              QStringLiteral("\"В1\",\"а\",0,\"б\",0,\"в\",0")});
    if (!tempa.isNull())
        QVERIFY(writeFile(QuestionCountFile::fileName, tempa));
    state_.questionTotal = FieldValue::number(totalBefore);
    state_.progress = FieldValue::number(progressBefore);
    press();
    QCOMPARE(view_.text, QStringLiteral("В1"));
    QCOMPARE(state_.questionTotal.toNumber(), totalAfter);
    QCOMPARE(state_.progress.toNumber(), progressAfter);
    QCOMPARE(view_.fillWidth, fillAfter);
}

void TestPressTest::secondTestGetsFreshResult() {
    openExample();
    const QList<int> high{0, 3, 3, 0};
    for (int answer : high) {
        view_.select(answer);
        press();
    }
    QCOMPARE(view_.clipboard, QStringLiteral("Итог 4"));

    // The next test: the file is opened anew and the main window's load step resets.
    files_.close(FileNumber::test);
    openExample();
    state_.startTest();
    for (int i = 0; i < 4; ++i)
        press();
    QCOMPARE(state_.recordsRead, 5);
    QVERIFY(state_.score.isEmpty());
    QCOMPARE(view_.resultsShown, 2);
    QCOMPARE(view_.clipboard, QStringLiteral("Итог 1"));
}

void TestPressTest::numberOneNotOpen() {
    view_.text = QStringLiteral("как было");
    press();
    QCOMPARE(view_.caption, nextQuestionCaption);
    QCOMPARE(view_.text, QStringLiteral("как было"));
    QCOMPARE(view_.fillWidth, -1.0);
    QCOMPARE(state_.recordsRead, 0);
}

// A question that is one line of a gigabyte: the press shows the start of it and stays small,
// under a cap on its memory that reading the line whole breaks.
void TestPressTest::overlongLine() {
    constexpr qint64 lineBytes = qint64(1) << 30;
    constexpr rlim_t addressSpaceCap = rlim_t(1) << 30;
    constexpr long peakLimitKib = 100 * 1024;
    const QString question = QStringLiteral("Вопрос ");
    const QString name = QStringLiteral("huge.tst");
    QVERIFY(writeSparseFile(
        name, ansi(QStringLiteral("\"Ответ\",0,1,1,2,2,3\r\n\"") + question), lineBytes,
        ansi(QStringLiteral("\",a,1,b,2,c,3\r\n\"W\",,0,,1,,2\r\n") + closingLine)));
    QCOMPARE(files_.openInput(FileNumber::test, name), OpenStatus::Ok);
    writeTempa(1);

    const ChildOutcome run = runCapped(addressSpaceCap, [&] {
        press();
        // The kept start of the line: the question's first word, then NULs.
        const bool shown = view_.text.size() == fieldByteLimit && view_.text.startsWith(question) &&
                           view_.options[0] == QStringLiteral("a") && state_.recordsRead == 2;
        press();
        return shown && view_.text == QStringLiteral("W") ? 0 : 1;
    });
    QFile::remove(name);
    QCOMPARE(run.exitStatus, 0);
    if (!underAddressSanitizer)
        QVERIFY2(run.peakKib < peakLimitKib, qPrintable(QString::number(run.peakKib)));
}

QTEST_GUILESS_MAIN(TestPressTest)
#include "tst_testpress.moc"
