// How a message quotes a name: a long one loses its middle, never half a character.

#include "platform/files/quoted.h"

#include <QTest>

using namespace orvista;

// Checks that quotedName() puts a name between « and », whole while it has at most shownNameLength
// UTF-16 units, and with … in place of its middle once it is longer.
class TestQuoted : public QObject {
    Q_OBJECT

private slots:
    void quotedName_data();
    void quotedName();
};

void TestQuoted::quotedName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // between the quotes

    const QString smile = QStringLiteral("😀"); // two UTF-16 units
    const QString a = QStringLiteral("а");
    const QString b = QStringLiteral("б");
    QTest::newRow("short") << QStringLiteral("Иванов") << QStringLiteral("Иванов");
    QTest::newRow("as long as shown") << a.repeated(shownNameLength) << a.repeated(shownNameLength);
    // 60 units come down to 23 + 1 + 24 = 48.
    QTest::newRow("longer: its start and end")
        << a.repeated(30) + b.repeated(30) << a.repeated(23) + QStringLiteral("…") + b.repeated(24);
    // The 23rd unit is the first half of the emoji, so the start stops at 22 and the result has 47
    // units.
    QTest::newRow("a pair of units where the start is cut")
        << a.repeated(22) + smile + b.repeated(40)
        << a.repeated(22) + QStringLiteral("…") + b.repeated(24);
    // The last 24 units would begin with the emoji's second half, so the end keeps 23.
    QTest::newRow("a pair of units where the end begins")
        << a.repeated(40) + smile + b.repeated(23)
        << a.repeated(23) + QStringLiteral("…") + b.repeated(23);
}

void TestQuoted::quotedName() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(orvista::quotedName(name), QStringLiteral("«%1»").arg(shown));
}

QTEST_APPLESS_MAIN(TestQuoted)
#include "tst_quoted.moc"
