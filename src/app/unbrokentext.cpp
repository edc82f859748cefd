#include "app/unbrokentext.h"

#include "platform/widgets/plaintext.h"

#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

namespace orvista {

namespace {

// Characters that end a line wherever they stand, in whatever mode.
bool isMandatoryBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085: // next line
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

constexpr auto usualMode = QTextOption::WrapAtWordBoundaryOrAnywhere;

QTextOption::WrapMode modeFor(QStringView text) {
    return hasLineBreakOpportunity(text) ? usualMode : QTextOption::WrapAnywhere;
}

// Watches what is typed into a box whose lines break anywhere. Told of every change before the
// document lays it out, so the layout is made in the mode that fits.
class TypedTextWatcher : public QObject {
    Q_OBJECT
public:
    explicit TypedTextWatcher(QPlainTextEdit& box) : QObject(&box), box_(box) {
        connect(box.document(), &QTextDocument::contentsChange, this, [this] {
            if (!settingText_ && box_.wordWrapMode() != usualMode)
                box_.setWordWrapMode(modeFor(plainTextOf(box_)));
        });
    }

    void setText(const QString& text) {
        const QTextOption::WrapMode mode = modeFor(text);
        settingText_ = true;
        if (mode == usualMode) {
            // The new text goes in first: breaking at words again while an unbroken text
            // still stood would lay that text out at once, the slow case this box avoids.
            box_.setPlainText(text);
            box_.setWordWrapMode(mode);
        } else {
            box_.setWordWrapMode(mode);
            replaceUnbrokenText(text);
        }
        settingText_ = false;
    }

private:
    // What setPlainText() does, with one layout of the text instead of two (it lays the new
    // text out once to select it, then again when the change is made): the undo history is
    // cleared, textChanged() given once, the text marked unmodified and the cursor put at the
    // start, which shows the text from its start.
    void replaceUnbrokenText(const QString& text) {
        QTextDocument* document = box_.document();
        const bool undoable = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        QTextCursor whole(document);
        // In one edit, so that nothing asks for the new text's layout before the edit is made.
        whole.beginEditBlock();
        whole.select(QTextCursor::Document);
        whole.insertText(text);
        whole.endEditBlock();
        document->setUndoRedoEnabled(undoable);
        document->setModified(false);
        box_.moveCursor(QTextCursor::Start);
    }

    QPlainTextEdit& box_;
    bool settingText_ = false;
};

} // namespace

bool hasLineBreakOpportunity(QStringView text) {
    // Qt breaks after any blank, no-break spaces included, whatever the rules say of the
    // character after it.
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return c.isSpace() && !isMandatoryBreak(c); }))
        return true;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.data(), text.size());
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size();
         at = breaks.toNextBoundary()) {
        if (!breaks.boundaryReasons().testFlag(QTextBoundaryFinder::MandatoryBreak))
            return true;
    }
    return false;
}

void setUnbrokenAwareText(QPlainTextEdit& box, const QString& text) {
    auto* watcher = box.findChild<TypedTextWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    if (!watcher)
        watcher = new TypedTextWatcher(box);
    watcher->setText(text);
}

} // namespace orvista

#include "unbrokentext.moc"
