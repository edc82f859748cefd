// The checker over one small file per finding, and the sample tests (which must be clean).

#include "checker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace orvista;

namespace {

QByteArray cp1251(const char* utf8) {
    QByteArray out;
    QStringEncoder enc("windows-1251");
    return enc.encode(QString::fromUtf8(utf8));
}

// A clean two-question test; limits 10, 10, 20, 20, 30; every option scores 0, 5 or 10.
const char* const cleanTest = "\"Ответ\",0,10,10,20,20,30\r\n"
                              "\"Q1\",\"a\",0,\"b\",0,\"c\",0\r\n"
                              "\"Q2\",\"a\",0,\"b\",5,\"c\",10\r\n"
                              "\"W\",\"\",0,\"\",10,\"\",20\r\n"
                              "\"Теперь можно нажать Ответ\",\"r1\",\"r2\",\"r3\",\"r4\",,\r\n";

} // namespace

class CheckerTest : public QObject {
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void bandMapping();
    void samplesAreClean_data();
    void samplesAreClean();
    void commandLine();
    void largeFile();

private:
    QTemporaryDir dir_;
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("t.tst")) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
};

void CheckerTest::findings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // a piece of the one finding looked for; empty = clean
    QTest::addColumn<int>("line");

    QTest::newRow("clean") << cp1251(cleanTest) << QString() << 0;
    QTest::newRow("cut short") << cp1251("\"Ответ\",0,1,1,2,2,3\r\n\"Q\",\"a\",1")
                               << QStringLiteral("обрывается концом файла") << 2;
    QTest::newRow("empty line shifts")
        << cp1251("\"Ответ\",0,10,10,20,20,30\r\n\"Q1\",\"a\",0,\"b\",0,\r\n\r\n\"c\",0\r\n")
        << QStringLiteral("пустая строка") << 3;
    QTest::newRow("marker in lower case")
        << cp1251(QByteArray(cleanTest).replace("\"Ответ\"", "\"ответ\"").constData())
        << QStringLiteral("похоже на метку") << 1;
    QTest::newRow("marker with a blank")
        << cp1251(QByteArray(cleanTest)
                      .replace("\"Теперь можно нажать Ответ\"", "\"Теперь можно нажать Ответ \"")
                      .constData())
        << QStringLiteral("похоже на метку") << 5;
    QTest::newRow("score not a number")
        << cp1251(QByteArray(cleanTest).replace("\"b\",5", "\"b\",пять").constData())
        << QStringLiteral("оценка «пять» не число") << 3;
    QTest::newRow("limit not a number")
        << cp1251(QByteArray(cleanTest).replace(",20,20,30", ",20,x,30").constData())
        << QStringLiteral("граница баллов «x» не число") << 1;
    QTest::newRow("empty result text")
        << cp1251(QByteArray(cleanTest).replace("\"r3\"", "\"\"").constData())
        << QStringLiteral("текст результата 3 пуст") << 5;
    QTest::newRow("no header")
        << cp1251(QByteArray(cleanTest).replace("\"Ответ\",0", "\"Начало\",0").constData())
        << QStringLiteral("нет заголовка") << 1;
    QTest::newRow("no closing record")
        << cp1251("\"Ответ\",0,10,10,20,20,30\r\n\"Q1\",\"a\",0,\"b\",0,\"c\",0\r\n")
        << QStringLiteral("нет итоговой записи") << 0;
    QTest::newRow("records after closing")
        << cp1251((QByteArray(cleanTest) + "\"Q9\",\"a\",1,\"b\",2,\"c\",3\r\n").constData())
        << QStringLiteral("после итоговой записи") << 6;
    QTest::newRow("header out of place")
        << cp1251(QByteArray(cleanTest)
                      .replace("\"Q2\",\"a\",0,\"b\",5,\"c\",10", "\"Ответ\",0,10,10,20,20,30")
                      .constData())
        << QStringLiteral("должен быть первой записью") << 3;
    QTest::newRow("limits out of order")
        << cp1251(QByteArray(cleanTest).replace(",10,10,20,20,30", ",10,15,12,20,30").constData())
        << QStringLiteral("не по возрастанию") << 1;
    // Totals 0..30 in steps of 5 with limits 10, 15, 20, 20, 30: 10 selects nothing.
    QTest::newRow("total without result")
        << cp1251(QByteArray(cleanTest).replace(",10,10,20,20,30", ",10,15,20,20,30").constData())
        << QStringLiteral("суммы 10 не выбирают ни одного результата") << 0;
    QTest::newRow("result never selected")
        << cp1251(QByteArray(cleanTest).replace(",10,10,20,20,30", ",10,10,20,20,99").constData())
        << QStringLiteral("результат 4 не выбирается") << 0;
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("файл пуст") << 0;
}

void CheckerTest::findings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(int, line);
    const CheckReport report = checkTestFile(write(bytes));
    QVERIFY(report.readable);
    if (expected.isEmpty()) {
        QVERIFY2(report.clean(), qPrintable(formatReport(QStringLiteral("t"), report)));
        return;
    }
    const auto it = std::find_if(report.findings.begin(), report.findings.end(),
                                 [&](const Finding& f) { return f.message.contains(expected); });
    QVERIFY2(it != report.findings.end(), qPrintable(formatReport(QStringLiteral("t"), report)));
    QCOMPARE(it->line, line);
}

void CheckerTest::bandMapping() {
    // Limits 10, 15, 12, 20, 30: 15 passes no test, 16 gives result 2 (the program's own tests).
    const QByteArray test =
        cp1251("\"Ответ\",0,10,15,12,20,30\r\n"
               "\"Q1\",\"a\",0,\"b\",0,\"c\",0\r\n"
               "\"W\",\"\",14,\"\",15,\"\",16\r\n"
               "\"Теперь можно нажать Ответ\",\"r1\",\"r2\",\"r3\",\"r4\",,\r\n");
    const CheckReport report = checkTestFile(write(test));
    QVERIFY(report.totalsKnown);
    QList<std::tuple<double, double, int>> got;
    for (const TotalsResult& t : report.totals)
        got.append({t.from, t.to, t.result});
    const QList<std::tuple<double, double, int>> expected = {
        {0, 0, 1}, {14, 14, 0}, {15, 15, 0}, {16, 16, 2}};
    // 14 and 15 both select nothing but are merged only when neighbours in steps of 1.
    QList<std::tuple<double, double, int>> merged = {{0, 0, 1}, {14, 15, 0}, {16, 16, 2}};
    QVERIFY2(got == expected || got == merged, qPrintable(formatReport("t", report)));
    QCOMPARE(report.minimumTotal, 0.0);
    QCOMPARE(report.maximumTotal, 16.0);
}

void CheckerTest::samplesAreClean_data() {
    QTest::addColumn<QString>("path");
    const QDir samples(QStringLiteral(ORVISTA_SOURCE_DIR "/data/tests"));
    const auto files = samples.entryList({QStringLiteral("*.tst")}, QDir::Files);
    QVERIFY(files.size() >= 3);
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << samples.filePath(f);
}

void CheckerTest::samplesAreClean() {
    QFETCH(QString, path);
    const CheckReport report = checkTestFile(path);
    QVERIFY2(report.clean(), qPrintable(formatReport(path, report)));
    QVERIFY(report.questionCount >= 8 && report.questionCount <= 20);
    for (const QString& text : report.resultTexts)
        QVERIFY(text.size() > 40);
}

void CheckerTest::commandLine() {
    const QString tool = QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista-check");
    struct Case {
        QStringList args;
        int status;
    };
    const QString clean = write(cp1251(cleanTest), QStringLiteral("clean.tst"));
    const QString dirty =
        write(cp1251("\"Ответ\",0,1,1,2,2,3\r\n\"Q\",\"a\",1"), QStringLiteral("dirty.tst"));
    const QList<Case> cases = {{{clean}, 0},
                               {{QStringLiteral("--quiet"), dirty}, 1},
                               {{clean, dir_.filePath(QStringLiteral("missing.tst"))}, 2},
                               {{dir_.path()}, 2},
                               {{QStringLiteral("--help")}, 0}};
    for (const Case& c : cases) {
        QProcess p;
        p.start(tool, c.args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), c.status);
        if (c.args.contains(QStringLiteral("--quiet")))
            QVERIFY(p.readAllStandardOutput().isEmpty());
    }
}

void CheckerTest::largeFile() {
    // About 50 MB of questions: the analysis stays linear.
    QByteArray body = cp1251("\"Ответ\",0,10,10,20,20,30\r\n");
    const QByteArray question = "\"Question text, long enough to be realistic for a test author\","
                                "\"yes\",1,\"maybe\",2,\"no\",3\r\n";
    const int n = 50 * 1024 * 1024 / question.size();
    body.reserve(body.size() + question.size() * n + 100);
    for (int i = 0; i < n; ++i)
        body += question;
    body += cp1251("\"Теперь можно нажать Ответ\",\"r1\",\"r2\",\"r3\",\"r4\",,\r\n");
    const CheckReport report = checkTestFile(write(body, QStringLiteral("big.tst")));
    QCOMPARE(report.recordCount, n + 2);
    QVERIFY(report.totalsKnown);
    QCOMPARE(report.maximumTotal, 3.0 * n);
}

QTEST_GUILESS_MAIN(CheckerTest)
#include "tst_checker.moc"
