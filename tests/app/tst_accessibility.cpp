// What a screen reader reads of the main window through the real accessibility bus (AT-SPI,
// as Orca reads it): the built program on a private display and a private bus, a test taken
// press by press with real keys, and the tree read back with pyatspi after each press.

#include "support/accessibilitybus.h"
#include "support/programonx.h"
#include "support/xsession.h"

#include <QTest>
#include <optional>

using namespace orvista::testsupport;

namespace {

const QString application = QStringLiteral("Orvista");
const QString mainWindow = QStringLiteral("Программа оболочка для проведения тестов Orvista");

// Two questions: the strip stands at 50, 75 and 100 after the first three presses.
const QString twoQuestionTest =
    QStringLiteral("\"Ответ\",0,10,10,20,20,30\n"
                   "\"Вопрос 1\",\"да\",1,\"нет\",2,\"не знаю\",4\n"
                   "\"Вопрос 2\",\"часто\",10,\"редко\",20,\"никогда\",40\n"
                   "\"Спасибо за ответы\",,100,,200,,400\n"
                   "\"Теперь можно нажать Ответ\",\"Итог 1\",\"Итог 2\",\"Итог 3\",\"Итог 4\",,\n");

std::optional<AccessibleNode> find(const QList<AccessibleNode>& nodes, const QString& role,
                                   const QString& name = QString()) {
    for (const AccessibleNode& node : nodes) {
        if (node.window == mainWindow && node.role == role && (name.isNull() || node.name == name))
            return node;
    }
    return std::nullopt;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void testReadPressByPress();

private:
    // Reads the tree until the progress bar shows the value (it follows the press at once,
    // but the bus carries it over a little later).
    QList<AccessibleNode> readAtProgress(const AccessibilityBus& bus, double value);
};

QList<AccessibleNode> AccessibilityTest::readAtProgress(const AccessibilityBus& bus, double value) {
    QList<AccessibleNode> nodes;
    waitUntil(
        [&] {
            nodes = bus.read(application);
            const auto strip = find(nodes, QStringLiteral("progress bar"));
            return strip && strip->value.isValid() && strip->value.toDouble() == value;
        },
        10000);
    return nodes;
}

void AccessibilityTest::testReadPressByPress() {
    ORVISTA_REQUIRE_TOOLS(accessibilityTools());
    XSession x;
    QVERIFY2(x.start(), qPrintable(x.error()));
    AccessibilityBus bus(x);
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    ProgramOnX program(x);
    QVERIFY(program.writeTest(QStringLiteral("two.tst"), twoQuestionTest));
    QProcessEnvironment reader = bus.environment();
    reader.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    QVERIFY2(program.start(reader), qPrintable(program.error()));

    // At load: the strip is a progress bar at 0 of 0 to 100, and the question box says
    // what it is.
    QList<AccessibleNode> nodes = readAtProgress(bus, 0);
    QVERIFY2(!nodes.isEmpty(), "the program is not on the accessibility bus");
    const auto strip = find(nodes, QStringLiteral("progress bar"));
    QVERIFY2(strip, "no progress bar in the main window");
    QCOMPARE(strip->name, QStringLiteral("Ход теста"));
    QCOMPARE(strip->value.toDouble(), 0.0);
    QCOMPARE(strip->minimum, 0.0);
    QCOMPARE(strip->maximum, 100.0);
    const auto question = find(nodes, QStringLiteral("text"), QStringLiteral("Вопрос"));
    QVERIFY2(question, "no text named as the question box");
    QVERIFY(question->text.toString().startsWith(QStringLiteral("Тест Вы можете скачать")));

    QVERIFY(program.pickAndConfirm(program.openChooser()));
    QVERIFY(program.waitForKeyboard(program.mainWindow()));
    const struct {
        const char* keys;
        double progress;
        const char* question;
        QStringList options;
    } presses[] = {
        {"Return", 50, "Вопрос 1", {"да", "нет", "не знаю"}},
        {"1 Return", 75, "Вопрос 2", {"часто", "редко", "никогда"}},
        {"2 Return", 100, "Спасибо за ответы", {}},
    };
    for (const auto& press : presses) {
        for (const QString& key : QString::fromLatin1(press.keys).split(QLatin1Char(' ')))
            x.key(key);
        nodes = readAtProgress(bus, press.progress);
        const auto now = find(nodes, QStringLiteral("progress bar"));
        QVERIFY(now);
        QCOMPARE(now->value.toDouble(), press.progress);
        const auto box = find(nodes, QStringLiteral("text"), QStringLiteral("Вопрос"));
        QVERIFY(box);
        QCOMPARE(box->text.toString(), QString::fromUtf8(press.question));
        for (const QString& option : press.options)
            QVERIFY2(find(nodes, QStringLiteral("radio button"), option), qPrintable(option));
    }
    QVERIFY2(program.isRunning(), qPrintable(program.report()));
}

QTEST_GUILESS_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
