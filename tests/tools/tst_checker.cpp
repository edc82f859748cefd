// The checker over one small file per finding, its report and explanation, and the sample
// tests (which must be clean).

#include "checker.h"
#include "linecounter.h"
#include "report.h"
#include "support/ansibytes.h"
#include "support/files.h"
#include "support/inputfilebytes.h"
#include "support/peakmemory.h"
#include "support/sparsefile.h"
#include "testfile/fieldreader.h"
#include "textpositions.h"
#include "wording.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace orvista;

namespace {

// The fixtures below are written in UTF-8 source; the program's files are Windows-1251.
QByteArray cp1251(const char* utf8) {
    return testsupport::ansi(QString::fromUtf8(utf8));
}

// A clean two-question test; limits 10, 10, 20, 20, 30; every option scores 0, 5 or 10.
const char* const cleanTest = "\"Ответ\",0,10,10,20,20,30\r\n"
                              "\"Q1\",\"a\",0,\"b\",0,\"c\",0\r\n"
                              "\"Q2\",\"a\",0,\"b\",5,\"c\",10\r\n"
                              "\"W\",\"\",0,\"\",10,\"\",20\r\n"
                              "\"Теперь можно нажать Ответ\",\"r1\",\"r2\",\"r3\",\"r4\",,\r\n";

// Five questions scoring 0, 1 or 2, with the limits given: totals 0 to 10, each end one way
// in 243 of answering at random.
QByteArray fiveQuestions(const char* limits) {
    QByteArray out = "\"Ответ\",0," + QByteArray(limits) + "\r\n\"Q1\",a,0,b,0,c,0\r\n";
    for (int i = 2; i <= 5; ++i)
        out += "\"Q" + QByteArray::number(i) + "\",a,0,b,1,c,2\r\n";
    out += "\"W\",,0,,1,,2\r\n\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n";
    return cp1251(out.constData());
}

// Two questions whose fractional scores the program adds with rounding: 0.7 + 0.1 comes to
// 0.7999999999999999, below the limit 0.8 that the decimal total reaches.
const char* const roundedTest = "\"Ответ\",0,0.8,0.8,2,2,3\r\n"
                                "\"Q1\",a,0,b,0,c,0\r\n"
                                "\"Q2\",a,0.7,b,0,c,0\r\n"
                                "\"W\",,0.1,,0,,0.8\r\n"
                                "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n";

// Questions scoring 0, 0.1 × 3^k or 0.2 × 3^k reach every total on the step 0.1 up to
// 0.1 × (3^11 - 1): far too many to follow the program's rounding of one by one.
QByteArray manyFractionalTotals() {
    QByteArray out = "\"Ответ\",0,10,10,20,20,30\r\n\"Q1\",a,0,b,0,c,0\r\n";
    for (int k = 0, power = 1; k < 11; ++k, power *= 3)
        out += "\"Q\",a,0,b," + QByteArray::number(power / 10) + "." +
               QByteArray::number(power % 10) + ",c," + QByteArray::number(power / 5) + "." +
               QByteArray::number(power % 5 * 2) + "\r\n";
    out += "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n";
    return cp1251(out.constData());
}

// The two-question example of the authors' guide.
const char* const guideExample =
    "\"Ответ\",0,1,1,2,2,4\r\n"
    "\"Первый вопрос?\",\"Вариант 1\",0,\"Вариант 2\",0,\"Вариант 3\",0\r\n"
    "\"Второй вопрос?\",\"Вариант 1\",2,\"Вариант 2\",1,\"Вариант 3\",0\r\n"
    "\"Вы ответили на все вопросы.\",\"\",0,\"\",1,\"\",2\r\n"
    "\"Теперь можно нажать Ответ\",\"Результат 1\",\"Результат 2\",\"Результат 3\","
    "\"Результат 4\",\"\",\"\"\r\n";

} // namespace

class CheckerTest : public QObject {
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void bandMapping();
    void cutShortClosingKeepsFieldsBefore();
    void shares();
    void roundedTotals();
    void percentText_data();
    void percentText();
    void shortTexts_data();
    void shortTexts();
    void explanation_data();
    void explanation();
    void positions_data();
    void positions();
    void lineCounts();
    void samplesAreClean_data();
    void samplesAreClean();
    void readmeExampleDoesWhatItSays();
    void commandLine();
    void largeFile();
    void overlongLine();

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
    // Only marker letters and blanks: the checker decodes such a field to compare it.
    QTest::newRow("marker with a no-break space")
        << QByteArray(cleanTest).replace("\"Ответ\",0", "\"\xc2\xa0Ответ\",0") // UTF-8 file
        << QStringLiteral("похоже на метку") << 1;
    QTest::newRow("marker in capitals, UTF-8")
        << QByteArray(cleanTest).replace("\"Теперь можно нажать Ответ\"",
                                         "\"ТЕПЕРЬ МОЖНО  НАЖАТЬ ОТВЕТ\"")
        << QStringLiteral("похоже на метку") << 5;
    QTest::newRow("total just below a limit")
        << cp1251(roundedTest)
        << QStringLiteral("сумма 0.8 в программе выходит 0.7999999999999999 (дробные баллы "
                          "складываются с округлением): программа выберет результат 1, хотя "
                          "сумма 0.8 по границам даёт результат 2")
        << 0;
    QTest::newRow("rounding too long to follow")
        << manyFractionalTotals()
        << QStringLiteral("граница 10 — сумма, которую можно набрать, а дробные баллы") << 0;
    QTest::newRow("result nearly never")
        << fiveQuestions("1,1,5,5,10")
        << QStringLiteral("результат 4 почти никому не выпадет: 0,4 % при случайных ответах") << 0;
    QTest::newRow("result nearly always")
        << fiveQuestions("9,9,10,10,11")
        << QStringLiteral("результат 1 выпадет почти всем: 97,5 % при случайных ответах") << 0;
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

// The program's record keeps, in the fields a record cut short does not reach, the values of
// the record before: so do the result texts the checker reports.
void CheckerTest::cutShortClosingKeepsFieldsBefore() {
    const QByteArray test = cp1251("\"Ответ\",0,10,10,20,20,30\r\n"
                                   "\"Q1\",\"a\",0,\"b\",0,\"c\",0\r\n"
                                   "\"W\",\"x\",0,\"y\",10,\"z\",20\r\n"
                                   "\"Теперь можно нажать Ответ\",\"r1\"");
    const CheckReport report = checkTestFile(write(test));
    QCOMPARE(report.resultTexts[0], QStringLiteral("r1"));
    QCOMPARE(report.resultTexts[1], QStringLiteral("0"));
    QCOMPARE(report.resultTexts[2], QStringLiteral("y"));
    QCOMPARE(report.resultTexts[3], QStringLiteral("10"));
}

// Each result's share under random answers, by the runner's band tests: the clean test's
// nine ways of answering give totals 0, 5 (result 1), 10, 10, 15 (2), 20, 20, 25 (3), 30 (4).
void CheckerTest::shares() {
    const CheckReport report = checkTestFile(write(cp1251(cleanTest)));
    QVERIFY(report.sharesKnown);
    QVERIFY(report.chances.exact);
    QCOMPARE(report.scoredQuestions, 2);
    const std::array<double, 5> expected = {0, 2 / 9., 3 / 9., 3 / 9., 1 / 9.};
    for (size_t r = 0; r < expected.size(); ++r)
        QCOMPARE(report.shares[r] + 1, expected[r] + 1);
    const QString text = formatReport(QStringLiteral("t"), report);
    QVERIFY2(text.contains(QStringLiteral("t:   результат 1: 22,2 % при случайных ответах\n")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("t:   результат 4: 11,1 % при случайных ответах\n")));
    QVERIFY(!text.contains(QStringLiteral("нет результата")));
    QVERIFY(!text.contains(QStringLiteral("приближённые")));

    // Two far-apart options make the exact count too long: the report says so.
    const QByteArray wide = cp1251("\"Ответ\",0,10,10,20,20,30\r\n"
                                   "\"Q1\",a,0,b,0,c,0\r\n"
                                   "\"W\",,0,,1,,8000000\r\n"
                                   "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n");
    const CheckReport approximate = checkTestFile(write(wide));
    QVERIFY(!approximate.chances.exact);
    QVERIFY(
        formatReport(QStringLiteral("t"), approximate).contains(QStringLiteral("приближённые")));
}

// The list of totals and the shares follow the program's rounded sums: 0.7 + 0.1 gives
// result 1, so that 6 of the 9 random answers do, not 5.
void CheckerTest::roundedTotals() {
    const CheckReport report = checkTestFile(write(cp1251(roundedTest)));
    QList<std::tuple<double, double, int>> got;
    for (const TotalsResult& t : report.totals)
        got.append({t.from, t.to, t.result});
    const QList<std::tuple<double, double, int>> expected = {
        {0, 0.1, 1}, {0.7, 0.7999999999999999, 1}, {0.8, 0.8, 2}, {1.5, 1.5, 2}};
    QCOMPARE(got, expected);
    QCOMPARE(report.maximumTotal, 1.5);
    QCOMPARE(report.shares[1], 6 / 9.);
    QCOMPARE(report.shares[2], 3 / 9.);
    QVERIFY(formatReport(QStringLiteral("t"), report)
                .contains(QStringLiteral("t:   0.7…0.7999999999999999 → результат 1 «r1»\n")));
}

void CheckerTest::percentText_data() {
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0.0 << QStringLiteral("0 %");
    QTest::newRow("all") << 1.0 << QStringLiteral("100 %");
    QTest::newRow("a third of a per cent") << 0.003 << QStringLiteral("0,3 %");
    QTest::newRow("half") << 0.5 << QStringLiteral("50,0 %");
    QTest::newRow("tiny") << 0.0004 << QStringLiteral("меньше 0,1 %");
    QTest::newRow("nearly all") << 0.99995 << QStringLiteral("больше 99,9 %");
    // Rounded to one decimal these would read as on the other side of 1 % and 90 %.
    QTest::newRow("just below 1 %") << 0.0096 << QStringLiteral("0,96 %");
    QTest::newRow("just above 90 %") << 0.9004 << QStringLiteral("90,04 %");
}

void CheckerTest::percentText() {
    QFETCH(double, share);
    QFETCH(QString, text);
    QCOMPARE(orvista::percentText(share), text);
}

void CheckerTest::shortTexts_data() {
    QTest::addColumn<QByteArray>("field"); // as it stands in a file, before ",x"

    const QString question =
        QStringLiteral("Бывает ли, что вы, задумавшись, не слышите, когда к вам обращаются?");
    const auto quoted = [](const QString& text) { return "\"" + text + "\""; };
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, QString>>{
             {"long", question},
             {"37 characters", question.left(37)},
             {"40 characters", question.left(40)},
             {"41 characters", question.left(41)},
             {"blanks first and last", "  " + question.left(38) + "  "},
             {"two blanks before the cut", question.left(20) + "  " + question.mid(20)},
             {"two blanks after the cut", question.left(41) + "  " + question.mid(41)},
             {"tab", question.left(10) + "\t" + question.mid(10)},
             {"no-break space", question.left(10) + QChar(0xA0) + question.mid(10)},
             {"ellipsis character", question.left(39) + QChar(0x2026) + question.mid(39)},
             {"blanks only", "   "},
             {"empty", QString()}}) {
        QTest::addRow("windows-1251, %s", name) << cp1251(quoted(text).toUtf8().constData());
        QTest::addRow("utf-8, %s", name) << quoted(text).toUtf8();
    }
    QTest::newRow("utf-8, em space")
        << quoted(question.left(10) + QChar(0x2003) + QChar(0x2003) + question.mid(10)).toUtf8();
    QTest::newRow("utf-8, ideographic space") << quoted(QChar(0x3000) + question).toUtf8();
    QTest::newRow("utf-8, a character beyond the plane at the cut")
        << quoted(question.left(36) + QString::fromUcs4(U"\U0001F600") + question.mid(36)).toUtf8();
    QTest::newRow("utf-8, a mark inside") << quoted(QChar(0xFEFF) + question).toUtf8();
    QTest::newRow("bare number") << QByteArray("007.50");
    QTest::newRow("bare text") << QByteArray("  abc  def ");
}

// The explanation's short texts, made from the bytes, are those the program's decoding gives.
void CheckerTest::shortTexts() {
    QFETCH(QByteArray, field);
    QTemporaryDir dir;
    auto in = testsupport::openBytes(dir, field + ",x\r\n");
    QVERIFY(in);
    RawField raw;
    QVERIFY(readRawField(*in, raw));
    ShortText text;
    shortFieldText(raw, *in, text);
    QCOMPARE(text.view().toByteArray(), shortText(valueOf(raw, *in).toText()).toUtf8());
}

void CheckerTest::explanation_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("the guide's example")
        << cp1251(guideExample)
        << QStringList{
               "t: вопрос 1 (строка 2) «Первый вопрос?»: 1 → 2, 2 → 1, 3 → 0 (баллы в строке 3)",
               "t: вопрос 2 (строка 3) «Второй вопрос?»: 1 → 0, 2 → 1, 3 → 2 (баллы в строке 4)",
               "t: завершение (строка 4) «Вы ответили на все вопросы.»: выбор на этом экране не "
               "засчитывается"};
    // One field to a line; question 1's own scores, which count only for a choice made
    // before the first press, are pointed out.
    QTest::newRow("one field to a line")
        << cp1251("\"Ответ\"\n0\n10\n10\n20\n20\n30\n"
                  "\"Q1\"\na\n1\nb\n0\nc\n0\n"
                  "\"W\"\n\n5\n\n-2.5\n\n\n"
                  "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\n")
        << QStringList{"t: вопрос 1 (строка 8) «Q1»: баллы его собственной записи засчитываются, "
                       "только если вариант выбран до начала теста: 1 → 1, 2 → 0, 3 → 0 (баллы в "
                       "строках 10, 12, 14)",
                       "t: вопрос 1 (строка 8) «Q1»: 1 → 5, 2 → -2.5, 3 → 0 (баллы в строках 17, "
                       "19, 21)",
                       "t: завершение (строка 15) «W»: выбор на этом экране не засчитывается"};
    // The only screen is the wrap-up: its own scores count only before the start.
    QTest::newRow("no question")
        << cp1251("\"Ответ\",0,1,1,2,2,3\r\n\"W\",a,1,b,2,c,3\r\n"
                  "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n")
        << QStringList{"t: завершение (строка 2) «W»: баллы его собственной записи засчитываются, "
                       "только если вариант выбран до начала теста: 1 → 1, 2 → 2, 3 → 3 (баллы в "
                       "строке 2)",
                       "t: завершение (строка 2) «W»: выбор на этом экране не засчитывается"};
    // A header after question 1 does not break the chain of scores.
    QTest::newRow("header out of place")
        << cp1251("\"Q1\",a,0,b,0,c,0\r\n\"Ответ\",0,10,10,20,20,30\r\n"
                  "\"W\",,3,,2,,1\r\n\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n")
        << QStringList{"t: вопрос 1 (строка 1) «Q1»: 1 → 3, 2 → 2, 3 → 1 (баллы в строке 3)",
                       "t: завершение (строка 3) «W»: выбор на этом экране не засчитывается"};
    // Line ends inside quoted texts, of every kind, move the lines after them on; the text is
    // shown on one line.
    QTest::newRow("line ends inside texts")
        << cp1251("\"Ответ\",0,10,10,20,20,30\r\n\"Q1\r\nпродолжение\",\"a\rb\",0,b,0,c,0\r\n"
                  "\"Q2\",\"x\ny\",1,b,2,c,3\r\n\"W\",,4,,5,,6\r\n"
                  "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n")
        << QStringList{"t: вопрос 1 (строка 2) «Q1 продолжение»: 1 → 1, 2 → 2, 3 → 3 (баллы в "
                       "строке 6)",
                       "t: вопрос 2 (строка 5) «Q2»: 1 → 4, 2 → 5, 3 → 6 (баллы в строке 7)",
                       "t: завершение (строка 7) «W»: выбор на этом экране не засчитывается"};
    // A whole score past the range of int is written as any other large number.
    QTest::newRow("a score of three billion")
        << cp1251("\"Ответ\",0,1,1,2,2,3\r\n\"Q1\",a,0,b,0,c,0\r\n\"W\",,3000000000,,2,,1\r\n"
                  "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n")
        << QStringList{"t: вопрос 1 (строка 2) «Q1»: 1 → 3e+09, 2 → 2, 3 → 1 (баллы в строке 3)",
                       "t: завершение (строка 3) «W»: выбор на этом экране не засчитывается"};
    // Past a field cut at the limit, lines are counted on the file itself.
    QTest::newRow("after an overlong field")
        << cp1251("\"Ответ\",0,10,10,20,20,30\r\n\"Q1\",a,0,b,0,c,0\r\n\"") +
               QByteArray(fieldByteLimit, 'x') + "\r\n\r\n\",a,1,b,2,c,3\r\n" +
               cp1251("\"W\",,4,,5,,6\r\n\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n")
        << QStringList{"t: вопрос 1 (строка 2) «Q1»: 1 → 1, 2 → 2, 3 → 3 (баллы в строке 5)",
                       "t: вопрос 2 (строка 3) «" + QString(37, 'x') +
                           "...»: 1 → 4, 2 → 5, 3 → 6 (баллы в строке 6)",
                       "t: завершение (строка 6) «W»: выбор на этом экране не засчитывается"};
}

void CheckerTest::explanation() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QByteArray explained;
    CheckOptions options;
    options.explain = [&](const ExplainedScreen& s) { explained += explanationLine("t", s); };
    checkTestFile(write(bytes), options);
    QCOMPARE(QString::fromUtf8(explained), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CheckerTest::positions_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QList<qint64>>("expected"); // line and column of each offset in turn

    QTest::newRow("line ends") << QByteArray("ab\r\ncd\ne\rf") << false
                               << QList<qint64>{9, 0, 4, 1, 7}
                               << QList<qint64>{4, 1, 1, 1, 2, 1, 1, 2, 3, 1};
    QTest::newRow("windows-1251") << cp1251("ЖЖ,x") << false << QList<qint64>{3}
                                  << QList<qint64>{1, 4};
    QTest::newRow("utf-8 with a mark")
        << QByteArray("\xef\xbb\xbf") + QByteArray("ЖЖ,x\nЖ,y") << true << QList<qint64>{3, 8, 13}
        << QList<qint64>{1, 1, 1, 4, 2, 3};
    QTest::newRow("past the end") << QByteArray("ab") << false << QList<qint64>{5, -1}
                                  << QList<qint64>{0, 0, 0, 0};
}

void CheckerTest::positions() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QList<qint64>, expected);
    const QList<TextPosition> at =
        positionsOf(write(bytes), utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1251, offsets);
    QList<qint64> got;
    for (const TextPosition& p : at)
        got << p.line << p.column;
    QCOMPARE(got, expected);
}

// The lines counted alongside an explanation are those the findings are given: every kind
// of line end, a CR LF split between two reads of the file and between two steps of the count.
void CheckerTest::lineCounts() {
    constexpr qsizetype chunk = LineCounter::chunkSize;
    QByteArray bytes;
    QRandomGenerator random(20241219);
    while (bytes.size() < chunk + 4096) {
        const quint32 r = random.bounded(40);
        bytes += r == 0 ? "\r\n" : r == 1 ? "\r" : r == 2 ? "\n" : "x";
    }
    bytes[chunk - 1] = '\r';
    bytes[chunk] = '\n';
    bytes[4095] = '\r';
    bytes[4096] = '\n';
    const QString path = write(bytes, QStringLiteral("lines.tst"));
    QList<qint64> offsets;
    for (qint64 o = 0; o < bytes.size(); o += 1 + random.bounded(97))
        offsets << o;
    offsets << chunk - 1 << chunk << chunk + 1 << 4096 << 4097;
    std::sort(offsets.begin(), offsets.end());
    const QList<TextPosition> expected = positionsOf(path, TextEncoding::Windows1251, offsets);
    LineCounter counter(path);
    for (qsizetype i = 0; i < offsets.size(); ++i)
        QCOMPARE(counter.lineOf(offsets[i]), expected[i].line);
    QCOMPARE(counter.lineOf(bytes.size() + 1), qint64(0));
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

// The command as a script runs it: the report on standard output, every error on standard
// error and nothing else there (no word of Qt's, even where its platform finds no runtime
// folder), and the status.
// The authors' guide (the README, and the format's manual page made from it) works its example
// through: the example must be clean, give the results the guide says for totals 0 to 4,
// and explain as the README shows --explain explaining it.
void CheckerTest::readmeExampleDoesWhatItSays() {
    QFile readme(QStringLiteral(ORVISTA_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    const qsizetype guide = lines.indexOf(QStringLiteral("<!-- orvista-tst: from here -->"));
    QVERIFY(guide >= 0);
    QByteArray example;
    for (qsizetype i = guide; i < lines.size() && example.isEmpty(); ++i)
        for (; i < lines.size() && lines[i].startsWith(QLatin1String("    \"")); ++i)
            example += lines[i].mid(4).toUtf8() + "\r\n";
    QStringList explained;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("    example.tst: ")))
            explained << line.mid(4);

    QByteArray explanation;
    CheckOptions options;
    options.explain = [&](const ExplainedScreen& s) {
        explanation += explanationLine("example.tst", s);
    };
    const CheckReport report =
        checkTestFile(write(example, QStringLiteral("example.tst")), options);
    QVERIFY2(report.clean(), qPrintable(formatReport(QStringLiteral("example.tst"), report)));
    QList<int> results;
    for (const TotalsResult& t : report.totals)
        for (double total = t.from; total <= t.to; ++total)
            results << t.result;
    QCOMPARE(results, (QList<int>{1, 2, 3, 3, 4}));
    QCOMPARE(QString::fromUtf8(explanation).trimmed().split('\n'), explained);
}

void CheckerTest::commandLine() {
    const QString tool = QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista-check");
    struct Case {
        QStringList args;
        int status;
        QString output;   // a piece of what it prints, when given
        QString error;    // a piece of standard error; nothing may come there when empty
        QString map = {}; // a picture it must leave, when given
        QByteArray input = {};
        // Run as another user, for whom the files are what a permission test needs: root
        // reads whatever it likes.
        bool asNobody = false;
        QString program = {}; // another copy of the checker than the built one
    };
    const QString clean = write(cp1251(cleanTest), QStringLiteral("clean.tst"));
    const QString dirty =
        write(cp1251("\"Ответ\",0,1,1,2,2,3\r\n\"Q\",\"a\",1"), QStringLiteral("dirty.tst"));
    // Started in the folder of the files, so that its name starts with a dash.
    const QString dashed = QStringLiteral("-dashed.tst");
    write(cp1251(cleanTest), dashed);
    // A file whose name only looks like the map's option: no map is asked for.
    const QString mapLike = QStringLiteral("--mapless.tst");
    write(cp1251(cleanTest), mapLike);
    const QString locked = write(cp1251(cleanTest), QStringLiteral("locked.tst"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QVERIFY(QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString missing = dir_.filePath(QStringLiteral("missing.tst"));
    const QString png = dir_.filePath(QStringLiteral("map.png"));
    const QString svg = dir_.filePath(QStringLiteral("map.svg"));
    const QString notDrawn = dir_.filePath(QStringLiteral("none.png"));
    const QString usage = QStringLiteral("Использование: orvista-check");
    // A copy without the part that draws maps beside it.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("alone")));
    const QString alone = dir_.filePath(QStringLiteral("alone/orvista-check"));
    QVERIFY(QFile::copy(tool, alone));
    const QList<Case> cases = {
        {{clean}, 0, QStringLiteral("результат 2: 33,3 % при случайных ответах"), {}},
        {{QStringLiteral("--quiet"), dirty}, 1, {}, {}},
        {{QStringLiteral("--help")}, 0, QStringLiteral("--explain"), {}},
        {{QStringLiteral("--version")}, 0, QStringLiteral("orvista-check 5"), {}},
        {{QStringLiteral("--explain"), clean},
         0,
         QStringLiteral("clean.tst: вопрос 2 (строка 3)"),
         {}},
        // Standard input, alone and among files; "--" ends the options.
        {{QStringLiteral("-")},
         0,
         QStringLiteral("(стандартный ввод): записей 5, вопросов 2"),
         {},
         {},
         cp1251(cleanTest)},
        {{dirty, QStringLiteral("-")},
         1,
         QStringLiteral("(стандартный ввод): записей 5"),
         {},
         {},
         cp1251(cleanTest)},
        {{QStringLiteral("--"), dashed}, 0, QStringLiteral("-dashed.tst: записей 5"), {}},
        {{dashed}, 2, {}, QStringLiteral("неизвестный ключ")},
        // Files that cannot be read: said on standard error, the others still checked.
        {{clean, missing},
         2,
         QStringLiteral("clean.tst: записей 5"),
         QStringLiteral("orvista-check: %1: файл не найден").arg(missing)},
        {{dir_.path()}, 2, {}, QStringLiteral("%1: это папка, а не файл").arg(dir_.path())},
        {{locked}, 2, {}, QStringLiteral("%1: нет прав доступа").arg(locked), {}, {}, true},
        {{QStringLiteral("--quiet"), missing}, 2, {}, QStringLiteral("файл не найден")},
        {{QStringLiteral("--quiet"), QStringLiteral("--map"), png, clean}, 0, {}, {}, png},
        {{QStringLiteral("--map=") + svg, clean}, 0, {}, {}, svg},
        {{QStringLiteral("--map"), png, QStringLiteral("-")}, 0, {}, {}, png, cp1251(cleanTest)},
        // A map is drawn for one test, and only for one with its header and closing record.
        {{QStringLiteral("--map"), notDrawn, clean, clean}, 2, {}, usage},
        {{QStringLiteral("--map"), notDrawn, dirty}, 2, {}, QStringLiteral("карта не нарисована")},
        {{clean, QStringLiteral("--map")}, 2, {}, QStringLiteral("после --map нужно")},
        {{QStringLiteral("--frobnicate"), clean}, 2, {}, usage},
        {{QStringLiteral("--map"), notDrawn, clean},
         2,
         {},
         QStringLiteral("карта не нарисована: не удалось запустить orvista-check-map"),
         {},
         {},
         false,
         alone},
        {{QStringLiteral("--quiet"), QStringLiteral("--"), mapLike},
         0,
         {},
         {},
         {},
         {},
         false,
         alone}};
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(environment);
        p.setWorkingDirectory(dir_.path());
        if (c.asNobody && ::geteuid() == 0)
            p.start(QStringLiteral("setpriv"),
                    QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", tool} +
                        c.args);
        else
            p.start(c.program.isEmpty() ? tool : c.program, c.args);
        QVERIFY(p.waitForStarted());
        p.write(c.input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        const QString output = QString::fromUtf8(p.readAllStandardOutput());
        const QString error = QString::fromUtf8(p.readAllStandardError());
        const QByteArray what = c.args.join(' ').toUtf8();
        QVERIFY2(p.exitCode() == c.status, what + ": " + error.toUtf8());
        if (c.args.contains(QStringLiteral("--quiet")))
            QVERIFY2(output.isEmpty(), what);
        if (!c.output.isEmpty())
            QVERIFY2(output.contains(c.output), what + ": " + output.toUtf8());
        if (c.error.isEmpty())
            QVERIFY2(error.isEmpty(), what + ": " + error.toUtf8());
        else
            QVERIFY2(error.contains(c.error) && !output.contains(c.error),
                     what + ": " + error.toUtf8());
        if (!c.map.isEmpty())
            QVERIFY2(!QImage(c.map).isNull(), what);
    }
    QVERIFY(!QFile::exists(notDrawn));
}

void CheckerTest::largeFile() {
    // More questions than a count of totals or chances could keep one by one.
    QByteArray body = cp1251("\"Ответ\",0,10,10,20,20,30\r\n");
    const QByteArray question = "\"Question text, long enough to be realistic for a test author\","
                                "\"yes\",1,\"maybe\",2,\"no\",3\r\n";
    const int n = 1024 * 1024 / question.size();
    body.reserve(body.size() + question.size() * n + 100);
    for (int i = 0; i < n; ++i)
        body += question;
    body += cp1251("\"Теперь можно нажать Ответ\",\"r1\",\"r2\",\"r3\",\"r4\",,\r\n");
    const CheckReport report = checkTestFile(write(body, QStringLiteral("big.tst")));
    QCOMPARE(report.recordCount, n + 2);
    QVERIFY(report.totalsKnown);
    QCOMPARE(report.maximumTotal, 3.0 * n);
}

// A question that is one line of a gigabyte: the checker keeps the start of it, says where
// the field is and stays small, under a cap on its memory that reading the line whole breaks.
void CheckerTest::overlongLine() {
    constexpr qint64 lineBytes = qint64(1) << 30;
    constexpr rlim_t addressSpaceCap = rlim_t(1) << 30;
    constexpr long peakLimitKib = 100 * 1024;
    const QString path = dir_.filePath(QStringLiteral("huge.tst"));
    const auto removeAfter = qScopeGuard([&] { QFile::remove(path); });
    QVERIFY(testsupport::writeSparseFile(path, cp1251("\"Ответ\",0,1,1,2,2,3\r\n\"Вопрос "),
                                         lineBytes,
                                         cp1251("\",a,1,b,2,c,3\r\n\"W\",,0,,1,,2\r\n\"Теперь "
                                                "можно нажать Ответ\",r1,r2,r3,r4,,\r\n")));

    const QString output = dir_.filePath(QStringLiteral("huge.txt"));
    const testsupport::ChildOutcome run = testsupport::runProgramCapped(
        addressSpaceCap, QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista-check"), {path}, output);
    const QString said = QString::fromUtf8(testsupport::readFile(output).value_or(QByteArray()));
    QCOMPARE(run.exitStatus, 1);
    QVERIFY2(said.contains(QStringLiteral("huge.tst:2:1: замечание: запись 2, поле 1 длиннее "
                                          "1\u00a0048\u00a0576 байт")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("записей 4, вопросов 1")), qPrintable(said));
    if (!testsupport::underAddressSanitizer)
        QVERIFY2(run.peakKib < peakLimitKib, qPrintable(QString::number(run.peakKib)));
}

QTEST_MAIN(CheckerTest)
#include "tst_checker.moc"
