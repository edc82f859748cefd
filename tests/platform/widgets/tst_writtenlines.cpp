// What a screen reader is given of a text box read by its written lines, read through Qt's
// own accessibility interfaces. (What the reader then says needs the accessibility bus: the
// screen reader's test hears it.)

#include "platform/widgets/writtenlines.h"

#include <QAccessible>
#include <QTest>

using namespace orvista;

namespace {

// Returns the line around the offset. The two positions are required by the call but not used, and
// the interface belongs to Qt's cache, so it is not deleted here.
QString lineAt(QPlainTextEdit& box, int offset) {
    int start = 0;
    int end = 0;
    return QAccessible::queryAccessibleInterface(&box)->textInterface()->textAtOffset(
        offset, QAccessible::LineBoundary, &start, &end);
}

} // namespace

class WrittenLinesTest : public QObject {
    Q_OBJECT
private slots:
    void writtenLines_data();
    void writtenLines();
    void readOnlyOrEditable();
};

void WrittenLinesTest::writtenLines_data() {
    // 6 characters taken 60 times make 360, far more than fits across a box 200 pixels wide.
    // Offset 200 falls inside the wrapped text, yet the whole line is expected.
    const QString longLine = QString(QStringLiteral("слово ")).repeated(60);
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("line");
    QTest::newRow("a line wrapped over several") << longLine << 200 << longLine;
    // "первая" fills offsets 0 to 5 and its line break is 6, so offset 2 is in the first line and
    // 9 in the second. A line includes its break; the last one has none.
    QTest::newRow("the first of two lines") << "первая\nвторая" << 2 << "первая\n";
    QTest::newRow("the second of two lines") << "первая\nвторая" << 9 << "вторая";
    // QPlainTextEdit::toPlainText() turns these into ordinary spaces, so the text offered to the
    // reader cannot simply come from there.
    QTest::newRow("no-break spaces kept")
        << QStringLiteral("5\u00A0лет") << 0 << QStringLiteral("5\u00A0лет");
}

void WrittenLinesTest::writtenLines() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QString, line);
    WrittenLinesEdit box;
    box.resize(200, 100);
    box.setPlainText(text);
    box.show();
    // Wrapping depends on the laid-out width, so the box is on screen before its lines are read.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(lineAt(box, offset), line);
    QAccessibleTextInterface* read = QAccessible::queryAccessibleInterface(&box)->textInterface();
    QCOMPARE(read->text(0, read->characterCount()), text);
}

void WrittenLinesTest::readOnlyOrEditable() {
    WrittenLinesEdit box;
    box.setPlainText(QStringLiteral("итог"));
    box.setReadOnly(true);
    // The same interface is kept across the change to editable below, so its state has to follow
    // the box and not be fixed at creation.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(reader->state().readOnly && !reader->state().editable);
    QVERIFY(!reader->editableTextInterface());

    box.setReadOnly(false);
    QVERIFY(reader->state().editable);
    // Offset 4 is the end of the four letters of "итог", so the text is appended.
    reader->editableTextInterface()->insertText(4, QStringLiteral(" теста"));
    QCOMPARE(box.toPlainText(), QStringLiteral("итог теста"));
}

QTEST_MAIN(WrittenLinesTest)
#include "tst_writtenlines.moc"
