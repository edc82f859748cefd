// The map of a test's totals, drawn for real: bars in the colour of the result each total
// selects, where the layout says they stand, and the words an author reads.

#include "checker.h"
#include "totalsmap.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace orvista;

namespace {

QByteArray testWith(const QByteArray& limits, const QList<QByteArray>& scores) {
    QByteArray out = "\"Ответ\",0," + limits + "\r\n\"Q1\",a,0,b,0,c,0\r\n";
    for (const QByteArray& s : scores)
        out += "\"Q\"," + s + "\r\n";
    out += "\"Теперь можно нажать Ответ\",r1,r2,r3,r4,,\r\n";
    return out;
}

} // namespace

class TestTotalsMap : public QObject {
    Q_OBJECT

private slots:
    void barsInTheirResultsColours_data();
    void barsInTheirResultsColours();
    void svgReadsBack();
    void legendWraps_data();
    void legendWraps();
    void approximationIsSaid();

private:
    CheckReport check(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("t.tst"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        return checkTestFile(path);
    }

    QTemporaryDir dir_;
};

void TestTotalsMap::barsInTheirResultsColours_data() {
    QTest::addColumn<QByteArray>("test");
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<QList<int>>("results");

    // Three totals: 0 below the first limit, 5 between bands, 10 in band 3.
    QTest::newRow("three totals") << testWith("5,7,10,10,20", {"a,0,b,5,c,10"})
                                  << QList<double>{0, 5, 10} << QList<int>{1, 0, 3};
    // Twenty questions of 0, 1 to 30, or 100: some 2,000 totals, drawn in groups.
    QList<QByteArray> many;
    for (int i = 0; i < 20; ++i)
        many << "a,0,b," + QByteArray::number(1 + i % 30) + ",c,100";
    QTest::newRow("2,000 totals") << testWith("700,700,1000,1000,1300", many)
                                  << QList<double>{600, 850, 1100} << QList<int>{1, 2, 3};
}

void TestTotalsMap::barsInTheirResultsColours() {
    QFETCH(QByteArray, test);
    QFETCH(QList<double>, totals);
    QFETCH(QList<int>, results);

    const CheckReport report = check(test);
    QVERIFY(report.sharesKnown);
    QImage image(mapSize, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        paintTotalsMap(painter, mapSize, QStringLiteral("t.tst"), report);
    }
    const MapLayout layout = totalsMapLayout(report, mapSize);
    for (qsizetype i = 0; i < totals.size(); ++i) {
        const QPoint foot(int(layout.xOf(totals[i])), int(layout.plot().bottom()) - 2);
        QCOMPARE(image.pixelColor(foot), resultColour(results[i]));
    }
    // Between two bars of a few totals lies the background (and, half way, a limit's line).
    if (layout.slotWidth() > 20) {
        const double between = layout.xOf(totals[0]) + layout.slotWidth() * 0.45;
        QCOMPARE(image.pixelColor(int(between), int(layout.plot().bottom()) - 2),
                 QColor(Qt::white));
    }
}

void TestTotalsMap::svgReadsBack() {
    const CheckReport report = check(testWith("5,7,10,10,20", {"a,0,b,5,c,10"}));
    const QString path = dir_.filePath(QStringLiteral("map.svg"));
    QString error;
    QVERIFY2(writeTotalsMap(path, QStringLiteral("t.tst"), report, error), qPrintable(error));
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    for (const QString& words :
         {QStringLiteral("результат 1 — 33,3 %"), QStringLiteral("нет результата — 33,3 %"),
          QStringLiteral("результат 4 — 0 %"), QStringLiteral(">20<"),
          // Limits 7 and 10 with no total between them share a line and its label.
          QStringLiteral(">7; 10<"),
          // Each text whole, in a face named with fallbacks, so that a viewer with other
          // fonts sets it as one run.
          QStringLiteral(">Карта сумм баллов: t.tst</text>"),
          QStringLiteral("font-family=\"'DejaVu Sans', 'Liberation Sans', sans-serif\"")})
        QVERIFY2(svg.contains(words), qPrintable(words));
    QVERIFY(!svg.contains(QStringLiteral(">t.tst</text>")));
    QVERIFY(!svg.contains(QStringLiteral("Приближённо")));

    QVERIFY(!writeTotalsMap(dir_.filePath(QStringLiteral("no/such/folder/map.svg")),
                            QStringLiteral("t.tst"), report, error));
    QVERIFY(!writeTotalsMap(dir_.filePath(QStringLiteral("map.unknown")), QStringLiteral("t.tst"),
                            report, error));
}

// However many entries the legend has, they stay inside the picture: the strip along its
// right edge holds no ink.
void TestTotalsMap::legendWraps_data() {
    QTest::addColumn<QByteArray>("test");
    QTest::addColumn<QString>("last"); // the legend's last entry
    // Three questions of 0, 1 or 2; totals 3 and 4 fall between bands.
    const QList<QByteArray> scores(3, "a,0,b,1,c,2");
    QTest::newRow("five entries") << testWith("3,5,6,6,7", scores)
                                  << QStringLiteral("нет результата — 48,1 %");
    QTest::newRow("four entries") << testWith("3,3,5,5,6", scores)
                                  << QStringLiteral("результат 4 — 3,7 %");
}

void TestTotalsMap::legendWraps() {
    QFETCH(QByteArray, test);
    QFETCH(QString, last);
    const CheckReport report = check(test);
    const QString path = dir_.filePath(QStringLiteral("map.png"));
    QString error;
    QVERIFY2(writeTotalsMap(path, QStringLiteral("t.tst"), report, error), qPrintable(error));
    const QImage image(path);
    constexpr int edge = 16;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() - edge; x < image.width(); ++x)
            QVERIFY2(image.pixelColor(x, y) == QColor(Qt::white),
                     qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));

    const QString svgPath = dir_.filePath(QStringLiteral("map.svg"));
    QVERIFY(writeTotalsMap(svgPath, QStringLiteral("t.tst"), report, error));
    QFile svg(svgPath);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(svg.readAll()).contains(QLatin1Char('>') + last + QLatin1Char('<')));
}

void TestTotalsMap::approximationIsSaid() {
    const CheckReport report = check(testWith("10,10,20,20,30", {"a,0,b,1,c,8000000"}));
    QVERIFY(!report.chances.exact);
    const QString path = dir_.filePath(QStringLiteral("map.svg"));
    QString error;
    QVERIFY(writeTotalsMap(path, QStringLiteral("t.tst"), report, error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Приближённо")));
}

QTEST_MAIN(TestTotalsMap)
#include "tst_totalsmap.moc"
