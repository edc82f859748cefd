/*
 * Gives a text box an accessible interface that answers from the box's plain text and its own text
 * cursor. The first WrittenLinesEdit constructed installs a factory; when Qt later asks for an
 * object's interface, the factory builds one for a WrittenLinesEdit. The interface keeps no text
 * or caret of its own, so each query reads the box as it stands. Offsets from the reader serve
 * directly as document positions, so plainTextOf must count characters as the document does.
 */
#include "platform/widgets/writtenlines.h"

#include "platform/widgets/plaintext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace orvista {

namespace {

// The text interface's own line boundaries are the line breaks of the text it gives; the
// rest is the box's caret, selection and geometry.
class WrittenLinesText : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit WrittenLinesText(QPlainTextEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    // Each interface is a separate base with its own address, so the pointer is cast to that exact
    // base before it becomes void*. The editing interface is withheld while the box is read-only.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && !box()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.readOnly = box()->isReadOnly();
        s.editable = !box()->isReadOnly();
        return s;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return plainTextOf(*box());
        return QAccessibleWidget::text(kind);
    }

    // Text
    QString text(int startOffset, int endOffset) const override {
        const QString all = plainTextOf(*box());
        const auto length = static_cast<int>(all.size());
        const int from = std::clamp(startOffset, 0, length);
        // A negative end means the end of the text, and an end before the start gives an empty
        // string: with 10 characters, (4, -1) yields 4 to 10 and (8, 3) yields nothing.
        const int to = endOffset < 0 ? length : std::clamp(endOffset, from, length);
        return all.mid(from, to - from);
    }
    int characterCount() const override { return static_cast<int>(plainTextOf(*box()).size()); }

    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override { box()->setTextCursor(cursorAt(position)); }

    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = box()->textCursor();
        if (index == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    // The box holds one selection, at index 0, so adding one replaces what was selected.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        if (index != 0)
            return;
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        if (index == 0)
            box()->setTextCursor(range(startOffset, endOffset));
    }

    // The caret's rectangle gives place and height, and the character's advance gives the width.
    // At the end of the text there is no character, so the width is 0.
    QRect characterRect(int offset) const override {
        const QTextCursor cursor = cursorAt(offset);
        QRect rect = box()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        rect.setWidth(box()->fontMetrics().horizontalAdvance(character));
        return QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = box()->viewport()->mapFromGlobal(point);
        if (!box()->viewport()->rect().contains(local))
            return -1;
        return box()->cursorForPosition(local).position();
    }
    // The start is shown last, so it stays in view when the range is taller than the box. The
    // caret ends at startIndex with nothing selected.
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->setTextCursor(cursorAt(endIndex));
        box()->ensureCursorVisible();
        box()->setTextCursor(cursorAt(startIndex));
        box()->ensureCursorVisible();
    }
    // The whole text is reported as one run without attributes.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // Editable text, only where the box may be edited
    void deleteText(int startOffset, int endOffset) override {
        range(startOffset, endOffset).removeSelectedText();
    }
    void insertText(int offset, const QString& text) override { cursorAt(offset).insertText(text); }
    // Inserting on a cursor that has a selection replaces it; with equal offsets this is a plain
    // insertion.
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        range(startOffset, endOffset).insertText(text);
    }

private:
    QPlainTextEdit* box() const { return static_cast<QPlainTextEdit*>(widget()); }

    // Clamped because QTextCursor refuses a position outside the document and would stay where it
    // was.
    QTextCursor cursorAt(int offset) const {
        QTextCursor cursor(box()->document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        return cursor;
    }
    // The anchor stays at startOffset and the caret goes to endOffset, so (7, 3) selects 3 to 7
    // with the caret at 3.
    QTextCursor range(int startOffset, int endOffset) const {
        QTextCursor cursor = cursorAt(startOffset);
        cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
        return cursor;
    }
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* writtenLinesFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<WrittenLinesEdit*>(object))
        return new WrittenLinesText(box);
    return nullptr;
}

} // namespace

WrittenLinesEdit::WrittenLinesEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // The static's initialiser runs once, however many boxes are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(writtenLinesFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

} // namespace orvista
