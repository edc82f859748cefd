#include "app/unbrokentext.h"

#include "platform/widgets/plaintext.h"

#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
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
        box_.setWordWrapMode(modeFor(text));
        settingText_ = true;
        box_.setPlainText(text);
        settingText_ = false;
    }

private:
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
