// Two people working in one shared folder at once: two copies of the built program, each on a
// private display of its own with a lock folder of its own, both working in the same folder
// and driven by real keys and clicks. Each takes its own test with its own progress strip
// (read off the screen) and its own result, whatever the other picks or finishes meanwhile;
// and two Saves under one name at the same moment leave one file and one row, or ask.

#include "support/csvreader.h"
#include "support/files.h"
#include "support/programonx.h"
#include "support/xsession.h"

#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace orvista::testsupport;

namespace {

// A test of `questions` questions, every score 0: result 1, whose text is given.
QString zeroTest(int questions, const QString& result) {
    QString text = QStringLiteral("\"Ответ\",0,10,10,20,20,30\n");
    for (int q = 1; q <= questions; ++q)
        text += QStringLiteral("\"Вопрос %1\",\"да\",0,\"нет\",0,\"не знаю\",0\n").arg(q);
    text += QStringLiteral("\"Спасибо за ответы\",,0,,0,,0\n");
    return text + QStringLiteral("\"Теперь можно нажать Ответ\",\"%1\",\"Итог 2\",\"Итог 3\","
                                 "\"Итог 4\",,\n")
                      .arg(result);
}

const QString sixResult = QStringLiteral("Итог теста из шести вопросов");
const QString twoResult = QStringLiteral("Итог теста из двух вопросов");

// The progress strip in the main window's client area (its box, 1 pixel wide, included), and
// the colour of its fill.
constexpr QRect strip{0, 288, 457, 25};
const QRgb fillColour = qRgb(0, 255, 0);

// Points on the chooser's client area: the first entry of the file list, «Конечно !».
constexpr QPoint firstEntry{160, 96};
constexpr QPoint confirmButton{212, 228};

QString cp1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    return QString::fromLatin1(encoder.encode(text));
}

} // namespace

class TwoCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void eachTakesItsOwnTest();
    void savesUnderOneNameAtOnce();

private:
    // How much of the strip the copy's screen shows filled, in percent.
    double shownProgress(const XSession& x, const ProgramOnX& copy);
    // Waits until the copy's strip shows the percentage; false (with what it showed) if not.
    bool showsProgress(const XSession& x, const ProgramOnX& copy, double percent);
    // Opens the chooser, picks the file `downs` entries below the first and confirms it.
    bool takeTest(const XSession& x, ProgramOnX& copy, int downs);
    // Types the name into the Save box that the copy's results window opens.
    bool typeName(const XSession& x, const ProgramOnX& copy, quint32 results, const QString& name);

    QString shown_;
};

double TwoCopiesTest::shownProgress(const XSession& x, const ProgramOnX& copy) {
    const ToolRun shot =
        x.run(QStringLiteral("import"),
              {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    const QImage screen = QImage::fromData(shot.out, "PNG");
    const QRect place = strip.translated(copy.mainClientArea(copy.currentMainWindow()).topLeft());
    const int row = place.center().y();
    int filled = 0;
    // Inside the strip's box, one pixel at either end.
    for (int column = place.left() + 1; column < place.right(); ++column)
        filled += screen.pixel(column, row) == fillColour ? 1 : 0;
    return filled * 100.0 / (place.width() - 2);
}

bool TwoCopiesTest::showsProgress(const XSession& x, const ProgramOnX& copy, double percent) {
    // Within a pixel of the strip's width either way.
    constexpr double pixelInPercent = 100.0 / 455;
    double shown = -1;
    const bool held = waitUntil(
        [&] {
            shown = shownProgress(x, copy);
            return std::abs(shown - percent) <= 1.5 * pixelInPercent;
        },
        3000);
    shown_ = QStringLiteral("%1 % shown, %2 % wanted").arg(shown).arg(percent);
    return held;
}

bool TwoCopiesTest::takeTest(const XSession& x, ProgramOnX& copy, int downs) {
    const quint32 chooser = x.waitForWindow(ProgramOnX::chooserTitle());
    if (!chooser)
        return false;
    const QPoint origin = x.clientGeometry(chooser).topLeft();
    x.click(origin + firstEntry);
    for (int i = 0; i < downs; ++i)
        x.key(QStringLiteral("Down"));
    x.click(origin + confirmButton);
    return waitUntil([&] { return !x.isVisible(chooser); }) &&
           copy.waitForKeyboard(copy.currentMainWindow());
}

bool TwoCopiesTest::typeName(const XSession& x, const ProgramOnX& copy, quint32 results,
                             const QString& name) {
    x.click(copy.onResults(results, ProgramOnX::saveButton));
    const quint32 box = x.waitForWindow(ProgramOnX::inputBoxTitle());
    if (!box || !copy.waitForKeyboard(box))
        return false;
    x.key(QStringLiteral("ctrl+a"));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), name});
    return true;
}

void TwoCopiesTest::eachTakesItsOwnTest() {
    ORVISTA_REQUIRE_TOOLS(xTools() << QStringLiteral("import"));
    QTemporaryDir share;
    XSession xa;
    XSession xb;
    QVERIFY2(xa.start(), qPrintable(xa.error()));
    QVERIFY2(xb.start(), qPrintable(xb.error()));
    ProgramOnX a(xa, share.path());
    ProgramOnX b(xb, share.path());
    QVERIFY(a.writeTest(QStringLiteral("six.tst"), zeroTest(6, sixResult)));
    QVERIFY(a.writeTest(QStringLiteral("two.tst"), zeroTest(2, twoResult)));
    QVERIFY2(a.start(), qPrintable(a.error()));
    QVERIFY2(b.start(), qPrintable(b.error()));
    const QString tempa = QDir(share.path()).filePath(QStringLiteral("tempa"));

    // A takes six questions, so each record read moves its strip by 1/8 of the way.
    a.openChooser();
    QVERIFY(takeTest(xa, a, 0));
    xa.key(QStringLiteral("Return"));
    QVERIFY2(showsProgress(xa, a, 25), qPrintable(shown_));

    // B picks the test of two: A's strip goes on by A's own count.
    b.openChooser();
    QVERIFY(takeTest(xb, b, 1));
    QCOMPARE(readFile(tempa), std::optional(QByteArray(" 2 \r\n")));
    xa.key(QStringLiteral("Return"));
    QVERIFY2(showsProgress(xa, a, 37.5), qPrintable(shown_));

    // B finishes, and its results window removes the count it wrote; A goes on all the same.
    for (const double percent : {50.0, 75.0, 100.0}) {
        xb.key(QStringLiteral("Return"));
        QVERIFY2(showsProgress(xb, b, percent), qPrintable(shown_));
    }
    xb.key(QStringLiteral("Return"));
    const quint32 bResults = xb.waitForWindow(ProgramOnX::resultsTitle());
    QVERIFY(bResults);
    QVERIFY(waitUntil([&] { return !QFile::exists(tempa); }));
    xa.key(QStringLiteral("Return"));
    QVERIFY2(showsProgress(xa, a, 50), qPrintable(shown_));

    // B's next test begins while A finishes: A's results window leaves B's count alone.
    xb.click(b.onResults(bResults, ProgramOnX::nextTestButton));
    QVERIFY(takeTest(xb, b, 1));
    xb.key(QStringLiteral("Return"));
    QVERIFY2(showsProgress(xb, b, 50), qPrintable(shown_));
    for (const double percent : {62.5, 75.0, 87.5, 100.0}) {
        xa.key(QStringLiteral("Return"));
        QVERIFY2(showsProgress(xa, a, percent), qPrintable(shown_));
    }
    xa.key(QStringLiteral("Return"));
    const quint32 aResults = xa.waitForWindow(ProgramOnX::resultsTitle());
    QVERIFY(aResults);
    QTest::qWait(300);
    QCOMPARE(readFile(tempa), std::optional(QByteArray(" 2 \r\n")));
    for (const double percent : {75.0, 100.0}) {
        xb.key(QStringLiteral("Return"));
        QVERIFY2(showsProgress(xb, b, percent), qPrintable(shown_));
    }
    xb.key(QStringLiteral("Return"));
    const quint32 bSecondResults = xb.waitForWindow(ProgramOnX::resultsTitle());
    QVERIFY(bSecondResults);

    // Each saves its own result.
    QVERIFY(typeName(xa, a, aResults, QStringLiteral("anna")));
    xa.key(QStringLiteral("Return"));
    QVERIFY(typeName(xb, b, bSecondResults, QStringLiteral("boris")));
    xb.key(QStringLiteral("Return"));
    const QString anna = QDir(share.path()).filePath(QStringLiteral("anna"));
    const QString boris = QDir(share.path()).filePath(QStringLiteral("boris"));
    QVERIFY(waitUntil([&] { return QFile::exists(anna) && QFile::exists(boris); }));
    QCOMPARE(QString::fromLatin1(readFile(anna).value_or("")), cp1251(sixResult + "\r\n"));
    QCOMPARE(QString::fromLatin1(readFile(boris).value_or("")), cp1251(twoResult + "\r\n"));
    QVERIFY2(a.isRunning(), qPrintable(a.report()));
    QVERIFY2(b.isRunning(), qPrintable(b.report()));
}

void TwoCopiesTest::savesUnderOneNameAtOnce() {
    ORVISTA_REQUIRE_TOOLS(xTools());
    constexpr int rounds = 16;
    QTemporaryDir share;
    XSession xa;
    XSession xb;
    QVERIFY2(xa.start(), qPrintable(xa.error()));
    QVERIFY2(xb.start(), qPrintable(xb.error()));
    ProgramOnX a(xa, share.path());
    ProgramOnX b(xb, share.path());
    QVERIFY(a.writeTest(QStringLiteral("one.tst"), oneQuestionTest));
    QVERIFY2(a.start(), qPrintable(a.error()));
    QVERIFY2(b.start(), qPrintable(b.error()));
    // A's result is «Итог 1», B's «Итог 2».
    QVERIFY(a.pickAndConfirm(a.openChooser()) && a.waitForKeyboard(a.mainWindow()));
    const quint32 aResults = a.answerOneQuestion(QStringLiteral("1"));
    QVERIFY(b.pickAndConfirm(b.openChooser()) && b.waitForKeyboard(b.mainWindow()));
    const quint32 bResults = b.answerOneQuestion(QStringLiteral("2"));
    QVERIFY(aResults && bResults);

    int asked = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString name = QStringLiteral("round%1").arg(round);
        QVERIFY(typeName(xa, a, aResults, name));
        QVERIFY(typeName(xb, b, bResults, name));
        // Enter in both at once: each waits the same time from its start, and they start
        // within a few milliseconds of each other.
        QProcess enterA;
        QProcess enterB;
        enterA.setProcessEnvironment(xa.environment());
        enterB.setProcessEnvironment(xb.environment());
        const QStringList enter{QStringLiteral("sleep"), QStringLiteral("0.3"),
                                QStringLiteral("key"), QStringLiteral("Return")};
        enterA.start(QStringLiteral("xdotool"), enter);
        enterB.start(QStringLiteral("xdotool"), enter);
        QVERIFY(enterA.waitForFinished() && enterB.waitForFinished());

        // Both boxes gone, the file there and one copy asked whether to replace it (whichever
        // came second: it answers Нет), and still so a moment later: between the name's box
        // and the question neither is on the screen, for as long as a loaded machine takes.
        const QString path = QDir(share.path()).filePath(name);
        const QString question = QStringLiteral("^Orvista$");
        bool answered[2] = {false, false};
        const auto settle = [&] {
            return waitUntil(
                [&] {
                    bool settled = true;
                    for (int i = 0; i < 2; ++i) {
                        const XSession& x = i == 0 ? xa : xb;
                        if (!answered[i] && x.findWindow(question)) {
                            answered[i] = true;
                            ++asked;
                            x.key(QStringLiteral("Return"));
                        }
                        settled = settled && !x.findWindow(ProgramOnX::inputBoxTitle()) &&
                                  !x.findWindow(question);
                    }
                    return settled && (answered[0] || answered[1]) && QFile::exists(path);
                },
                10000);
        };
        QVERIFY(settle());
        QTest::qWait(300);
        QVERIFY(settle());
        const QByteArray saved = readFile(path).value_or("<absent>");
        QVERIFY2(saved == "\xc8\xf2\xee\xe3 1\r\n" || saved == "\xc8\xf2\xee\xe3 2\r\n",
                 saved.constData());
        QFile journal(QDir(share.path()).filePath(QStringLiteral("journal.csv")));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        const Csv csv = parseCsv(journal.readAll());
        qsizetype rows = 0;
        for (const QStringList& row : csv.rows)
            rows += row.value(1) == name ? 1 : 0;
        QCOMPARE(rows, qsizetype(1));
    }
    qInfo("%d of %d rounds asked to replace", asked, rounds);
    QVERIFY2(a.isRunning(), qPrintable(a.report()));
    QVERIFY2(b.isRunning(), qPrintable(b.report()));
}

QTEST_GUILESS_MAIN(TwoCopiesTest)
#include "tst_twocopies.moc"
