// Pasting into the program's text controls under X11, where the clipboard is another
// program's: the built program on a private display, pasted into with real keys and a real
// middle click. On a new display nothing owns CLIPBOARD or PRIMARY, as in a fresh session,
// and a paste then must leave the control as it was, and the program running; once another
// program holds text, the same gestures paste it.

#include "support/programonx.h"
#include "support/xsession.h"

#include <QTest>
#include <functional>

using namespace orvista::testsupport;

namespace {

enum class Control { QuestionBox, LookupNameBox, SaveNameBox };

// What each selection holds when the pastes start: the keys paste CLIPBOARD, the middle
// button pastes PRIMARY.
const QString clipboardText = QStringLiteral("Буфер");
const QString primaryText = QStringLiteral("Выбор");

} // namespace

class X11PasteTest : public QObject {
    Q_OBJECT
private slots:
    void pastes_data();
    void pastes();

private:
    // Brings the control up with the keyboard focus on it; the point to middle-click it at.
    QPoint reach(Control control, XSession& x, ProgramOnX& program);
    // The control's whole text, copied out through the clipboard.
    QString textOf(XSession& x);
    // Leaves the selection without an owner: a program takes it and ends.
    void disown(XSession& x, const QString& selection);
};

void X11PasteTest::pastes_data() {
    QTest::addColumn<Control>("control");
    QTest::addColumn<bool>("othersHoldText");
    QTest::addColumn<QString>("after"); // empty: as it was

    const QString pasted = clipboardText + clipboardText + primaryText;
    QTest::newRow("question box, nothing owned") << Control::QuestionBox << false << QString();
    QTest::newRow("question box, text held") << Control::QuestionBox << true << pasted;
    QTest::newRow("lookup name, nothing owned") << Control::LookupNameBox << false << QString();
    QTest::newRow("lookup name, text held") << Control::LookupNameBox << true << pasted;
    QTest::newRow("save name, nothing owned") << Control::SaveNameBox << false << QString();
    QTest::newRow("save name, text held") << Control::SaveNameBox << true << pasted;
}

void X11PasteTest::pastes() {
    QFETCH(Control, control);
    QFETCH(bool, othersHoldText);
    QFETCH(QString, after);
    ORVISTA_REQUIRE_TOOLS(xTools());

    XSession x;
    QVERIFY2(x.start(), qPrintable(x.error()));
    ProgramOnX program(x);
    QVERIFY(program.writeTest(QStringLiteral("one.tst"), oneQuestionTest));
    QVERIFY2(program.start(), qPrintable(program.error()));

    const QPoint middleClickAt = reach(control, x, program);
    QVERIFY2(!middleClickAt.isNull(), "the control did not come up");
    QVERIFY2(program.isRunning(), qPrintable(program.report()));
    const QString before = textOf(x);
    QVERIFY(!before.isEmpty());
    // Copying the text out made the program the owner of both selections.
    if (othersHoldText) {
        QVERIFY(x.ownSelection(QStringLiteral("clipboard"), clipboardText));
        QVERIFY(x.ownSelection(QStringLiteral("primary"), primaryText));
    } else {
        disown(x, QStringLiteral("clipboard"));
        disown(x, QStringLiteral("primary"));
    }

    const struct {
        const char* name;
        std::function<void()> gesture;
    } gestures[] = {
        {"Ctrl+V", [&] { x.key(QStringLiteral("ctrl+v")); }},
        {"Shift+Insert", [&] { x.key(QStringLiteral("shift+Insert")); }},
        {"middle click", [&] { x.click(middleClickAt, 2); }},
    };
    for (const auto& g : gestures) {
        g.gesture();
        QThread::msleep(300);
        QVERIFY2(program.isRunning(),
                 qPrintable(
                     QStringLiteral("after %1: %2").arg(QLatin1String(g.name), program.report())));
    }
    QCOMPARE(textOf(x), after.isEmpty() ? before : after);
}

QPoint X11PasteTest::reach(Control control, XSession& x, ProgramOnX& program) {
    if (control == Control::QuestionBox) {
        const QPoint box = program.onMain(ProgramOnX::questionBox);
        x.click(box);
        return box;
    }
    if (control == Control::LookupNameBox) {
        x.click(program.onMain(ProgramOnX::printerButton));
    } else {
        if (!program.pickAndConfirm(program.openChooser()) ||
            !program.waitForKeyboard(program.mainWindow()))
            return {};
        const quint32 results = program.answerOneQuestion(QStringLiteral("1"));
        if (!results)
            return {};
        x.click(program.onResults(results, ProgramOnX::saveButton));
    }
    const quint32 box = x.waitForWindow(ProgramOnX::inputBoxTitle());
    if (!box)
        return {};
    // The name line lies just above the middle of the box, between the prompt and the buttons.
    const QRect client = x.clientGeometry(box);
    return {client.center().x(), client.top() + client.height() / 2 - 3};
}

QString X11PasteTest::textOf(XSession& x) {
    x.key(QStringLiteral("ctrl+a"));
    x.key(QStringLiteral("ctrl+c"));
    QString text;
    waitUntil([&] {
        text = x.selection(QStringLiteral("clipboard"));
        return !text.isNull();
    });
    return text;
}

void X11PasteTest::disown(XSession& x, const QString& selection) {
    // xclip serves one request and ends, and with it the ownership.
    x.run(QStringLiteral("xclip"),
          {QStringLiteral("-selection"), selection, QStringLiteral("-loops"), QStringLiteral("1"),
           QStringLiteral("-i")},
          10000, QByteArray(""));
    x.selection(selection);
    QVERIFY(waitUntil([&] { return x.selection(selection).isNull(); }));
}

QTEST_GUILESS_MAIN(X11PasteTest)
#include "tst_x11paste.moc"
