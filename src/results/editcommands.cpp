#include "results/editcommands.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <functional>

namespace orvista {

namespace {

// The delete rule on a control's selection start, selection length and text; returns the
// range to remove, empty when nothing is to go.
struct Range {
    int start = 0;
    int length = 0;
};

Range rangeToDelete(int start, int length, const QString& text) {
    if (start >= text.size())
        return {};
    if (length == 0) {
        length = 1;
        if (text.at(start) == QLatin1Char('\r') && start + 1 < text.size() &&
            text.at(start + 1) == QLatin1Char('\n'))
            length = 2;
    }
    return {start, length};
}

// A document's text with one character per cursor position (line breaks included).
QString cursorText(const QTextDocument& document) {
    return document.toRawText();
}

void deleteInDocument(QTextDocument& document, QTextCursor cursor,
                      const std::function<void(const QTextCursor&)>& apply) {
    const int start = cursor.selectionStart();
    const Range range = rangeToDelete(start, cursor.selectionEnd() - start, cursorText(document));
    if (range.length == 0)
        return;
    cursor.setPosition(range.start);
    cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    apply(cursor);
}

} // namespace

QString plainTextOf(const QPlainTextEdit& edit) {
    // toPlainText() would also turn no-break spaces into plain ones.
    QString text = edit.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString selectedPlainText(const QPlainTextEdit& edit) {
    QString text = edit.textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void replaceSelection(QPlainTextEdit& edit, const QString& text) {
    QTextCursor cursor = edit.textCursor();
    cursor.insertText(text);
    edit.setTextCursor(cursor);
}

void selectAll(QPlainTextEdit& edit) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

void deleteInControl(QWidget* control) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        deleteInDocument(*plain->document(), plain->textCursor(),
                         [plain](const QTextCursor& c) { plain->setTextCursor(c); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        deleteInDocument(*rich->document(), rich->textCursor(),
                         [rich](const QTextCursor& c) { rich->setTextCursor(c); });
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        const bool selected = line->hasSelectedText();
        const int start = selected ? line->selectionStart() : line->cursorPosition();
        const int length = selected ? line->selectionLength() : 0;
        const Range range = rangeToDelete(start, length, line->text());
        if (range.length == 0)
            return;
        QString text = line->text();
        text.remove(range.start, range.length);
        line->setText(text);
        line->setCursorPosition(range.start);
    }
}

} // namespace orvista
