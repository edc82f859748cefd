// The README's Markdown as a manual page sets it: what would vanish or change meaning in roff
// (a leading dot, a backslash, a minus sign) comes out as written.

#include "markdownroff.h"

#include <QTest>

using namespace orvista;

// Holds converted Markdown against the exact roff text expected, line ends included, one table row
// per construct. QTest runs blocks() once for each row from blocks_data(), fetching both columns
// by name. A separate slot cuts a marked region out of a document; the slots share no state.
class MarkdownRoffTest : public QObject {
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void markedPart();
};

void MarkdownRoffTest::blocks_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("roff");

    QTest::newRow("paragraphs") << "One\nline.\n\nTwo."
                                << ".PP\nOne\nline.\n.PP\nTwo.\n";
    QTest::newRow("emphasis, code and a link")
        << "A **band** is *a* `--map` [page](https://x.org/a_b)."
        << ".PP\nA \\fBband\\fR is \\fIa\\fR \\fB\\-\\-map\\fR page <https://x.org/a_b>.\n";
    // Each star must pair with the nearest one: a greedy match would set "a* gives 1, from *b" as
    // a single italic run.
    QTest::newRow("emphasis one word at a time")
        << "below *a* gives 1, from *b* gives 2, *a, b*"
        << ".PP\nbelow \\fIa\\fR gives 1, from \\fIb\\fR gives 2, \\fIa, b\\fR\n";
    QTest::newRow("stars in code stay") << "`a*b*c`"
                                        << ".PP\n\\fBa*b*c\\fR\n";
    // roff takes a leading dot or apostrophe as a request; the zero-width \& keeps the line as
    // text, inside a paragraph too.
    QTest::newRow("a line that would be a request")
        << "Text\n.tst files and\n'quoted'"
        << ".PP\nText\n\\&.tst files and\n\\&'quoted'\n";
    QTest::newRow("backslash") << "C:\\tests"
                               << ".PP\nC:\\etests\n";
    // The blank line must not split the block: one .nf/.fi pair encloses both code lines, less
    // their four-space indent.
    QTest::newRow("code block, blank line inside")
        << "Before:\n\n    \"Ответ\",0,-1\n\n    .x\n\nAfter."
        << ".PP\nBefore:\n.PP\n.RS 4\n.nf\n\"Ответ\",0,\\-1\n\n\\&.x\n.fi\n.RE\n.PP\nAfter.\n";
    QTest::newRow("list with a continued item")
        << "- **Header**: first\n  continued\n- second\n\nAfter."
        << ".IP \\(bu 2\n\\fBHeader\\fR: first\ncontinued\n.IP \\(bu 2\nsecond\n.PP\nAfter.\n";
    QTest::newRow("numbered list and heading")
        << "### From a table\n1. one\n2. two"
        << ".SS From a table\n.IP 1. 4\none\n.IP 2. 4\ntwo\n";
    QTest::newRow("code span over a line end")
        << "Give (`--encoding\nutf-8`) for\n.tst"
        << ".PP\nGive (\\fB\\-\\-encoding\nutf\\-8\\fR) for\n\\&.tst\n";
    // An item's paragraphs, code and lists stand as far in as its text.
    QTest::newRow("blocks inside items")
        << "1. First:\n   - inner\n     goes on\n   - two\n\n   More of 1.\n2. Run:\n\n"
           "       $ x -y\n\n   After.\n\nOut."
        << ".IP 1. 4\nFirst:\n.RS\n.IP \\(bu 2\ninner\ngoes on\n.IP \\(bu 2\ntwo\n.RE\n"
           ".IP \"\" 4\nMore of 1.\n.IP 2. 4\nRun:\n.IP \"\" 4\n.RS 4\n.nf\n$ x \\-y\n.fi\n.RE\n"
           ".IP \"\" 4\nAfter.\n.PP\nOut.\n";
    // A comment goes together with its line end, so Text and More stay in one paragraph.
    QTest::newRow("comments left out")
        << "<!-- note -->\nText\n<!-- a note\n     of two lines -->\nMore"
        << ".PP\nText\nMore\n";
}

void MarkdownRoffTest::blocks() {
    QFETCH(QString, markdown);
    QFETCH(QString, roff);
    QCOMPARE(markdownToRoff(markdown), roff);
}

void MarkdownRoffTest::markedPart() {
    QString error;
    const QString readme = "# R\n<!-- guide: from here -->\nBody\n<!-- guide: to here -->\nEnd\n";
    // The qualified name is needed because this slot hides the function. The newline after the
    // opening marker belongs to the result.
    QCOMPARE(orvista::markedPart(readme, "guide", error), QStringLiteral("\nBody\n"));
    QVERIFY(error.isEmpty());
    // An absent marker gives empty text, and the error names the marker sought.
    QVERIFY(orvista::markedPart(readme, "other", error).isEmpty());
    QVERIFY(error.contains("other: from here"));
}

QTEST_APPLESS_MAIN(MarkdownRoffTest)
#include "tst_markdownroff.moc"
