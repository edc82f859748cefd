// Text with nowhere to break, as a file that is no test puts it into the question box and the
// options: it must show exactly as Qt's usual layout shows it, however it is laid out.

#include "app/form1layout.h"
#include "app/unbrokentext.h"
#include "app/wrappingradiobutton.h"

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

using namespace orvista;

namespace {

namespace layout = form1layout;

// A box as the question box is: its place, font and scroll bar.
std::unique_ptr<QPlainTextEdit> questionBox() {
    auto box = std::make_unique<QPlainTextEdit>();
    box->setGeometry(layout::text1.pixels());
    box->setFont(layoutFont(layout::textFont, layout::textPoints));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->show();
    return box;
}

// Where each line of each paragraph starts and how long it is.
QList<QPair<int, int>> linesOf(const QPlainTextEdit& box) {
    QList<QPair<int, int>> lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            lines.append(
                {block.position() + layout->lineAt(i).textStart(), layout->lineAt(i).textLength()});
    }
    return lines;
}

// The lines Qt's usual layout makes of the same text in the same box.
QList<QPair<int, int>> usualLinesOf(const QString& text) {
    const auto box = questionBox();
    box->setPlainText(text);
    QCoreApplication::processEvents();
    return linesOf(*box);
}

QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

const QString hebrewLetter = QString(QChar(0x05D0));

} // namespace

class UnbrokenTextTest : public QObject {
    Q_OBJECT
private slots:
    void breakOpportunities_data();
    void breakOpportunities();
    void questionBoxShowsUsualLines_data();
    void questionBoxShowsUsualLines();
    void typingABlankBreaksAtWordsAgain();
    void unbrokenTextReplacesAllAsUsual();
    void longCaptionShowsTheSame_data();
    void longCaptionShowsTheSame();
};

void UnbrokenTextTest::breakOpportunities_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("breaks");
    QTest::newRow("letters") << QString(500, 'x') << false;
    QTest::newRow("Cyrillic letters") << QString(500, QChar(0x0416)) << false;
    QTest::newRow("digits") << repeated("0123456789", 50) << false;
    QTest::newRow("commas and full stops between letters") << repeated("abc,def.", 50) << false;
    QTest::newRow("accents as combining marks") << repeated("e\u0301", 200) << false;
    QTest::newRow("right to left letters") << repeated(hebrewLetter, 300) << false;
    QTest::newRow("unbroken paragraphs") << QString(300, 'x') + "\n" + QString(300, 'y') << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a blank") << "abc def" << true;
    QTest::newRow("a no-break space") << "abc\u00A0def" << true;
    QTest::newRow("a tab") << "abc\tdef" << true;
    QTest::newRow("a hyphen") << "abc-def" << true;
    QTest::newRow("a soft hyphen") << "abc\u00ADdef" << true;
    QTest::newRow("a slash") << "abc/def" << true;
    QTest::newRow("Chinese characters") << repeated(QString(QChar(0x4E00)), 10) << true;
}

void UnbrokenTextTest::breakOpportunities() {
    QFETCH(QString, text);
    QFETCH(bool, breaks);
    QCOMPARE(hasLineBreakOpportunity(text), breaks);
}

void UnbrokenTextTest::questionBoxShowsUsualLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("brokenAnywhere");
    // Long enough for many lines, short enough for the usual layout to finish at once.
    QTest::newRow("letters") << QString(3000, 'x') << true;
    QTest::newRow("Cyrillic letters") << QString(3000, QChar(0x0416)) << true;
    QTest::newRow("digits and commas") << repeated("1234,5678", 300) << true;
    QTest::newRow("right to left") << repeated(hebrewLetter, 2000) << true;
    QTest::newRow("two unbroken paragraphs")
        << QString(1500, 'x') + "\n" + QString(1500, 'y') << true;
    QTest::newRow("words") << repeated("Бывает ли, что вы не слышите? ", 60) << false;
    QTest::newRow("a word, then a long run") << "Вопрос " + QString(3000, 'z') << false;
}

void UnbrokenTextTest::questionBoxShowsUsualLines() {
    QFETCH(QString, text);
    QFETCH(bool, brokenAnywhere);
    const auto box = questionBox();
    setUnbrokenAwareText(*box, text);
    QCoreApplication::processEvents();
    QCOMPARE(box->toPlainText(), text);
    QCOMPARE(box->wordWrapMode() == QTextOption::WrapAnywhere, brokenAnywhere);
    QCOMPARE(linesOf(*box), usualLinesOf(text));
}

void UnbrokenTextTest::typingABlankBreaksAtWordsAgain() {
    const auto box = questionBox();
    setUnbrokenAwareText(*box, QString(1000, 'x'));
    box->setFocus();
    box->moveCursor(QTextCursor::Start);
    QTest::keyClicks(box.get(), "ab cd ");
    QCOMPARE(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(linesOf(*box), usualLinesOf(box->toPlainText()));

    // A new unbroken text after the typing is broken anywhere again.
    setUnbrokenAwareText(*box, QString(1000, 'y'));
    QCOMPARE(box->wordWrapMode(), QTextOption::WrapAnywhere);
}

void UnbrokenTextTest::unbrokenTextReplacesAllAsUsual() {
    // As setPlainText() replaces a text: whatever was typed before is no longer to be undone,
    // the box shows the new text from its start, unmodified, and says once that it changed.
    const auto box = questionBox();
    box->setPlainText(repeated("Бывает ли, что вы не слышите? ", 40));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box.get(), "typed");
    QVERIFY(box->document()->isUndoAvailable());
    QSignalSpy changes(box.get(), &QPlainTextEdit::textChanged);

    const QString unbroken(3000, 'x');
    setUnbrokenAwareText(*box, unbroken);
    QCoreApplication::processEvents();
    QCOMPARE(box->toPlainText(), unbroken);
    QCOMPARE(changes.count(), 1);
    QVERIFY(!box->document()->isUndoAvailable());
    QVERIFY(!box->document()->isModified());
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    QCOMPARE(box->document()->blockCount(), 1);
}

void UnbrokenTextTest::longCaptionShowsTheSame_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("letters") << QString(32 * 1024, 'y');
    QTest::newRow("Cyrillic letters") << QString(5000, QChar(0x0416));
    QTest::newRow("an ampersand at every place") << repeated("a&", 3000);
    QTest::newRow("right to left") << repeated(hebrewLetter, 5000);
    QTest::newRow("words") << repeated("Почти никогда ", 300);
}

void UnbrokenTextTest::longCaptionShowsTheSame() {
    QFETCH(QString, caption);
    const QFont font = layoutFont(layout::textFont, layout::textPoints);
    WrappingRadioButton option;
    option.setGeometry(layout::check1.pixels());
    option.setFont(font);
    option.setText(caption);
    const QImage shown = option.grab().toImage();

    // As the whole caption is drawn beside a mark with no caption of its own.
    QRadioButton mark;
    mark.setGeometry(layout::check1.pixels());
    mark.setFont(font);
    QImage expected = mark.grab().toImage();
    QStyleOptionButton styleOption;
    styleOption.initFrom(&mark);
    const QRect contents =
        mark.style()->subElementRect(QStyle::SE_RadioButtonContents, &styleOption, &mark);
    {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(mark.palette().color(QPalette::Active, QPalette::WindowText));
        painter.drawText(contents,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         caption);
    }
    QCOMPARE(shown, expected);
}

QTEST_MAIN(UnbrokenTextTest)
#include "tst_unbrokentext.moc"
