#include "markdownroff.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvista {

namespace {

constexpr qsizetype codeIndent = 4;
constexpr qsizetype continuationIndent = 2;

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

class Converter {
public:
    QString run(const QString& markdown) {
        for (const QString& line : markdown.split(QLatin1Char('\n')))
            take(line);
        endCode();
        return out_.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

private:
    enum class Block { None, Paragraph, Item, Code };

    void take(const QString& raw) {
        const QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        const QString trimmed = line.trimmed();
        static const QRegularExpression heading(QStringLiteral("^#{2,4}\\s+(.*)$"));
        static const QRegularExpression bullet(QStringLiteral("^[-*]\\s+(.*)$"));
        static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s+(.*)$"));
        if (trimmed.isEmpty()) {
            if (block_ == Block::Code)
                pendingBlankCode_ += 1;
            else
                block_ = Block::None;
            return;
        }
        // Notes to the README's writers, on one line or several.
        if (inComment_ || trimmed.startsWith(QLatin1String("<!--"))) {
            inComment_ = !trimmed.contains(QLatin1String("-->"));
            return;
        }
        const qsizetype indent = indentOf(line);
        if (indent >= codeIndent && (block_ == Block::None || block_ == Block::Code)) {
            if (block_ != Block::Code)
                out_ << QStringLiteral(".PP") << QStringLiteral(".RS 4") << QStringLiteral(".nf");
            for (; pendingBlankCode_ > 0; --pendingBlankCode_)
                out_ << QString();
            block_ = Block::Code;
            out_ << textLine(escaped(line.mid(codeIndent), true));
            return;
        }
        endCode();
        QRegularExpressionMatch m;
        if (indent == 0 && (m = heading.match(trimmed)).hasMatch()) {
            out_ << QStringLiteral(".SS ") + inlineRoff(m.captured(1));
            block_ = Block::None;
        } else if (indent == 0 && (m = bullet.match(trimmed)).hasMatch()) {
            out_ << QStringLiteral(".IP \\(bu 2") << textLine(inlineRoff(m.captured(1)));
            block_ = Block::Item;
        } else if (indent == 0 && (m = numbered.match(trimmed)).hasMatch()) {
            out_ << QStringLiteral(".IP %1. 4").arg(m.captured(1))
                 << textLine(inlineRoff(m.captured(2)));
            block_ = Block::Item;
        } else if (block_ == Block::Item && indent >= continuationIndent) {
            out_ << textLine(inlineRoff(trimmed));
        } else {
            if (block_ != Block::Paragraph)
                out_ << QStringLiteral(".PP");
            block_ = Block::Paragraph;
            out_ << textLine(inlineRoff(trimmed));
        }
    }

    void endCode() {
        if (block_ != Block::Code)
            return;
        out_ << QStringLiteral(".fi") << QStringLiteral(".RE");
        block_ = Block::None;
        pendingBlankCode_ = 0;
    }

    QStringList out_;
    Block block_ = Block::None;
    int pendingBlankCode_ = 0;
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
