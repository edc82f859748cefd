// Hand-made test files that the program's press and the checker must read alike: the same
// number of questions, the same total for a run of answers, the same result. Each case also
// says what that total and result are, so that the two cannot agree on a wrong one.

#include "support/ansibytes.h"
#include "support/files.h"
#include "support/runnerandchecker.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

const QString closing =
    QStringLiteral("\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\",\"Итог 3\",\"Итог 4\",,");

// Lines joined by `lineEnd`, after a header with the limits given.
QString test(const QString& limits, const QStringList& lines,
             const QString& lineEnd = QStringLiteral("\r\n")) {
    return (QStringList{QStringLiteral("\"Ответ\",0,") + limits} + lines).join(lineEnd) + lineEnd;
}

const QByteArray bom = QByteArray::fromRawData("\xEF\xBB\xBF", 3);

} // namespace

class DifferentialTest : public QObject {
    Q_OBJECT
private slots:
    void agree_data();
    void agree();

private:
    QTemporaryDir dir_;
};

void DifferentialTest::agree_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("answers"); // before each press: '0' none, '1' to '3'
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("result"); // 0 for none; -1 when no result is shown

    const QStringList twoQuestions = {
        QStringLiteral("\"Первый, с запятой\",\"Да, конечно\",0,\"Нет\",0,\"Не знаю\",0"),
        QStringLiteral("\"Второй\",\"a\",2,\"b\",1,\"c\",0"), QStringLiteral("\"W\",,0,,1,,2"),
        closing};
    QTest::newRow("quoted commas")
        << ansi(test(QStringLiteral("2,2,3,3,4"), twoQuestions)) << QByteArray("013") << 4.0 << 4;
    QTest::newRow("CR-only line ends")
        << ansi(test(QStringLiteral("2,2,3,3,4"), twoQuestions, QStringLiteral("\r")))
        << QByteArray("021") << 1.0 << 1;
    QTest::newRow("UTF-8 with a mark at the start")
        << bom + test(QStringLiteral("2,2,3,3,4"), twoQuestions).toUtf8() << QByteArray("012")
        << 3.0 << 3;
    // The mark inside the quotes is a character of the field: no header, all limits 0.
    QTest::newRow("a second mark before the header marker")
        << bom + test(QStringLiteral("2,2,3,3,4"), twoQuestions)
                     .replace(QStringLiteral("\"Ответ\""), QStringLiteral("\"\uFEFFОтвет\""))
                     .toUtf8()
        << QByteArray("0001") << 0.0 << 4;
    QTest::newRow("header marker with a trailing blank")
        << ansi(test(QStringLiteral("2,2,3,3,4"), twoQuestions)
                    .replace(QStringLiteral("\"Ответ\""), QStringLiteral("\"Ответ \"")))
        << QByteArray("0002") << 1.0 << 4;
    // Taken for a question, the closing record shows no result.
    QTest::newRow("closing marker with a trailing blank")
        << ansi(test(QStringLiteral("2,2,3,3,4"), twoQuestions)
                    .replace(QStringLiteral("нажать Ответ\""), QStringLiteral("нажать Ответ \"")))
        << QByteArray("0111") << 2.0 << -1;
    // The closing record cut short takes result texts 2 to 4 from the wrap-up's fields.
    QTest::newRow("closing record cut short")
        << ansi(test(QStringLiteral("2,2,3,3,4"),
                     {twoQuestions[0], twoQuestions[1], twoQuestions[2],
                      QStringLiteral("\"Теперь можно нажать Ответ\",\"Итог 1\"")}))
               .chopped(2)
        << QByteArray("011") << 2.0 << 2;
    // The wrap-up cut short keeps the question before's scores in the fields it lacks.
    QTest::newRow("wrap-up cut short")
        << ansi(test(QStringLiteral("2,2,3,3,4"),
                     {twoQuestions[0], QStringLiteral("\"Второй\",\"a\",2,\"b\",1,\"c\",5"),
                      QStringLiteral("\"W\",,0")}))
               .chopped(2)
        << QByteArray("013") << 7.0 << -1;
    // The markers and scores all move a field on: no score is a number and nothing closes.
    QTest::newRow("empty line shifts the fields")
        << ansi(test(QStringLiteral("2,2,3,3,4"),
                     {twoQuestions[0], QString(), twoQuestions[1], twoQuestions[2], closing}))
        << QByteArray("0222") << 0.0 << -1;
    QTest::newRow("quoted score")
        << ansi(test(QStringLiteral("2,2,3,3,4"),
                     {twoQuestions[0], QStringLiteral("\"Второй\",\"a\",\"2.5\",\"b\",1,\"c\",0"),
                      twoQuestions[2], closing}))
        << QByteArray("011") << 2.5 << 2;
    QTest::newRow("header after the first question")
        << ansi(QStringList{twoQuestions[0], QStringLiteral("\"Ответ\",0,1,1,2,2,3"),
                            twoQuestions[1], twoQuestions[2], closing}
                    .join(QStringLiteral("\r\n")))
        << QByteArray("013") << 4.0 << 4;
    QTest::newRow("records after the closing record")
        << ansi(test(QStringLiteral("2,2,3,3,4"), twoQuestions + QStringList{twoQuestions[1]}))
        << QByteArray("0133") << 4.0 << 4;

    // Fractional scores: the program adds doubles, and 0.7 + 0.1 falls short of 0.8.
    const auto fractions = [](const QString& limits, const QString& first, const QString& second) {
        return ansi(
            test(limits, {QStringLiteral("\"Q1\",a,0,b,0,c,0"),
                          QStringLiteral("\"Q2\",a,") + first + QStringLiteral(",b,0,c,0"),
                          QStringLiteral("\"W\",,") + second + QStringLiteral(",,0,,0"), closing}));
    };
    QTest::newRow("0.7 + 0.1 against 0.8")
        << fractions(QStringLiteral("0.8,0.8,2,2,3"), QStringLiteral("0.7"), QStringLiteral("0.1"))
        << QByteArray("011") << 0.7999999999999999 << 1;
    QTest::newRow("0.1 + 0.2 against 0.3")
        << fractions(QStringLiteral("0.3,0.3,0.5,0.5,3"), QStringLiteral("0.1"),
                     QStringLiteral("0.2"))
        << QByteArray("011") << 0.30000000000000004 << 2;
    QTest::newRow("0.5 + 0.25 exactly on 0.75")
        << fractions(QStringLiteral("0.75,0.75,2,2,3"), QStringLiteral("0.5"),
                     QStringLiteral("0.25"))
        << QByteArray("011") << 0.75 << 2;
}

void DifferentialTest::agree() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, answers);
    QFETCH(double, total);
    QFETCH(int, result);

    const QString path = dir_.filePath(QStringLiteral("case.tst"));
    QVERIFY(writeFile(path, bytes));
    const PressOutcome press = takeWithPress(path, answers);
    const QString differs = disagreement(path, answers, press);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QCOMPARE(press.total, total);
    QCOMPARE(press.resultShown ? press.result : -1, result);
}

QTEST_GUILESS_MAIN(DifferentialTest)
#include "tst_differential.moc"
