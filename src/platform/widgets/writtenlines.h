#pragma once
// A text box that a screen reader reads by the lines as they were written. Qt gives a reader
// the lines as the box wraps them, so on the focus it hears the first of those and the rest
// only when asked: half a question, the start of a result. This box gives it each line up to
// its line break, so a question or a result that wraps is read whole. Everything else a
// reader finds there stays as Qt has it: name, description, caret, selection, and editing
// where the box may be edited.

#include <QPlainTextEdit>

namespace orvista {

class WrittenLinesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit WrittenLinesEdit(QWidget* parent = nullptr);
};

} // namespace orvista
