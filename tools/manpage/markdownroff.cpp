#include "markdownroff.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvista {

namespace {

// How far a code block stands in from the text it belongs to.
constexpr qsizetype codeIndent = 4;

// A backslash would start an escape, and a minus sign written as "-" comes out as a hyphen.
QString escaped(QString text, bool literal) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    if (literal)
        text.replace(QLatin1Char('-'), QLatin1String("\\-"));
    return text;
}

// Prose between code spans: its emphasis and links.
QString proseRoff(const QString& text) {
    static const QRegularExpression bold(QStringLiteral("\\*\\*([^\\s*](?:[^*]*[^\\s*])?)\\*\\*"));
    static const QRegularExpression italic(QStringLiteral("\\*([^\\s*](?:[^*]*[^\\s*])?)\\*"));
    static const QRegularExpression link(QStringLiteral("\\[([^]]+)\\]\\(([^)]+)\\)"));
    QString out = escaped(text, false);
    // Qt keeps a backslash that no digit follows.
    out.replace(bold, QStringLiteral("\\fB\\1\\fR"));
    out.replace(italic, QStringLiteral("\\fI\\1\\fR"));
    out.replace(link, QStringLiteral("\\1 <\\2>"));
    return out;
}

// Code spans are set bold and as written; stars and brackets in them are no markup.
QString inlineRoff(const QString& text) {
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    QString out;
    qsizetype from = 0;
    for (auto it = code.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += proseRoff(text.mid(from, m.capturedStart() - from));
        out += QStringLiteral("\\fB") + escaped(m.captured(1), true) + QStringLiteral("\\fR");
        from = m.capturedEnd();
    }
    return out + proseRoff(text.mid(from));
}

// A line that starts with a dot or an apostrophe would be taken for a request.
QString textLine(const QString& roff) {
    return roff.startsWith(QLatin1Char('.')) || roff.startsWith(QLatin1Char('\''))
               ? QStringLiteral("\\&") + roff
               : roff;
}

qsizetype indentOf(const QString& line) {
    qsizetype n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' '))
        ++n;
    return n;
}

// Blocks go by indentation, as Markdown has them: an item's text, the paragraphs and code
// blocks after it and the lists inside it stand at least as far in as its text does.
class Converter {
public:
    QString run(const QString& markdown) {
        for (const QString& line : markdown.split(QLatin1Char('\n')))
            take(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
        endCode();
        closeListsTo(0);
        flushText();
        return out_.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

private:
    struct List {
        qsizetype markerIndent; // where its items' markers stand
        qsizetype textIndent;   // where its items' text stands
        int roffIndent;         // the indent .IP gives its items, in ens
    };
    enum class Mode { Between, Text, Code };

    void take(const QString& line) {
        const QString trimmed = line.trimmed();
        // Notes to the README's writers, on one line or several.
        if (inComment_ || trimmed.startsWith(QLatin1String("<!--"))) {
            inComment_ = !trimmed.contains(QLatin1String("-->"));
            return;
        }
        if (trimmed.isEmpty()) {
            if (mode_ == Mode::Code)
                ++blankCodeLines_;
            else
                mode_ = Mode::Between;
            return;
        }
        const qsizetype indent = indentOf(line);
        if (mode_ == Mode::Code) {
            if (indent >= codeIndent_) {
                for (; blankCodeLines_ > 0; --blankCodeLines_)
                    out_ << QString();
                out_ << textLine(escaped(line.mid(codeIndent_), true));
                return;
            }
            endCode();
        }
        static const QRegularExpression heading(QStringLiteral("^#{2,4}\\s+(.*)$"));
        static const QRegularExpression item(QStringLiteral("^([-*]|\\d+\\.)\\s+(.*)$"));
        const QRegularExpressionMatch marker = item.match(trimmed);
        if (marker.hasMatch()) {
            startItem(indent, marker);
        } else if (mode_ == Mode::Text) {
            // A line that goes on with the text above, however far in it stands.
            text_ << trimmed;
        } else if (indent == 0 && heading.match(trimmed).hasMatch()) {
            closeListsTo(0);
            request(QStringLiteral(".SS ") + inlineRoff(heading.match(trimmed).captured(1)));
            mode_ = Mode::Between;
        } else {
            startBlock(indent, trimmed);
        }
    }

    void startItem(qsizetype indent, const QRegularExpressionMatch& marker) {
        flushText();
        while (!lists_.isEmpty() && lists_.last().markerIndent > indent &&
               lists_.last().textIndent > indent)
            closeList();
        if (lists_.isEmpty() || lists_.last().markerIndent != indent) {
            // A list inside an item is set in from the item's text.
            if (!lists_.isEmpty())
                request(QStringLiteral(".RS"));
            const bool numbered = marker.captured(1).front().isDigit();
            lists_.append({indent, indent + marker.capturedStart(2),
                           numbered ? numberedIndent : bulletIndent});
        }
        const QString tag =
            marker.captured(1).front().isDigit() ? marker.captured(1) : QStringLiteral("\\(bu");
        request(QStringLiteral(".IP %1 %2").arg(tag).arg(lists_.last().roffIndent));
        text_ << marker.captured(2);
        mode_ = Mode::Text;
    }

    // A paragraph or a code block after a blank line: inside the innermost item whose text
    // it stands as far in as, or at the left.
    void startBlock(qsizetype indent, const QString& trimmed) {
        flushText();
        while (!lists_.isEmpty() && lists_.last().textIndent > indent)
            closeList();
        const qsizetype base = lists_.isEmpty() ? 0 : lists_.last().textIndent;
        request(lists_.isEmpty() ? QStringLiteral(".PP")
                                 : QStringLiteral(".IP \"\" %1").arg(lists_.last().roffIndent));
        if (indent >= base + codeIndent) {
            codeIndent_ = base + codeIndent;
            request(QStringLiteral(".RS 4"));
            request(QStringLiteral(".nf"));
            out_ << textLine(
                escaped(QString(indent - codeIndent_, QLatin1Char(' ')) + trimmed, true));
            mode_ = Mode::Code;
            return;
        }
        text_ << trimmed;
        mode_ = Mode::Text;
    }

    // A request line, after the text before it.
    void request(const QString& line) {
        flushText();
        out_ << line;
    }

    // The lines of one paragraph are converted together: a code span or an emphasis may go
    // on over a line end.
    void flushText() {
        if (text_.isEmpty())
            return;
        for (const QString& line : inlineRoff(text_.join(QLatin1Char('\n'))).split('\n'))
            out_ << textLine(line);
        text_.clear();
    }

    void endCode() {
        if (mode_ != Mode::Code)
            return;
        request(QStringLiteral(".fi"));
        request(QStringLiteral(".RE"));
        mode_ = Mode::Between;
        blankCodeLines_ = 0;
    }

    void closeList() {
        lists_.removeLast();
        if (!lists_.isEmpty())
            request(QStringLiteral(".RE"));
    }

    void closeListsTo(qsizetype depth) {
        while (lists_.size() > depth)
            closeList();
    }

    static constexpr int bulletIndent = 2;
    static constexpr int numberedIndent = 4;

    QStringList out_;
    QStringList text_; // the paragraph being read
    QList<List> lists_;
    Mode mode_ = Mode::Between;
    qsizetype codeIndent_ = 0;
    int blankCodeLines_ = 0;
    bool inComment_ = false;
};

} // namespace

QString markedPart(const QString& readme, const QString& name, QString& error) {
    const QString from = QStringLiteral("<!-- %1: from here -->").arg(name);
    const QString to = QStringLiteral("<!-- %1: to here -->").arg(name);
    const qsizetype start = readme.indexOf(from);
    const qsizetype end = start < 0 ? -1 : readme.indexOf(to, start);
    if (start < 0 || end < 0) {
        error = QStringLiteral("the README lacks the marks %1 and %2").arg(from, to);
        return QString();
    }
    return readme.mid(start + from.size(), end - start - from.size());
}

QString markdownToRoff(const QString& markdown) {
    return Converter().run(markdown);
}

} // namespace orvista
