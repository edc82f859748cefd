#include "results/editcommands.h"

#include <QPlainTextEdit>
#include <QTextCursor>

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
        // One character; a CR LF pair goes as one line end.
        static const QLatin1String windowsLineEnd("\r\n");
        length = QStringView(text).sliced(start).startsWith(windowsLineEnd)
                     ? static_cast<int>(windowsLineEnd.size())
                     : 1;
    }
    return {start, length};
}

} // namespace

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
    auto* edit = qobject_cast<QPlainTextEdit*>(control);
    if (!edit)
        return;
    QTextCursor cursor = edit->textCursor();
    const int start = cursor.selectionStart();
    const Range range =
        rangeToDelete(start, cursor.selectionEnd() - start, edit->document()->toRawText());
    if (range.length == 0)
        return;
    cursor.setPosition(range.start);
    cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}

} // namespace orvista
