#include "platform/print/printpages.h"

#include "platform/print/textcontinuation.h"

#include <QFont>
#include <QIODevice>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace orvista {

namespace {

// A printer's dots: fine enough for any device the page goes to.
constexpr int pdfResolution = 1200;
constexpr qreal marginMillimetres = 10;

const QString creator = QStringLiteral("Orvista");
const QString textFamily = QStringLiteral("DejaVu Sans");
constexpr int textPointSize = 12;

// While the window is drawn for paper, its text boxes have nothing selected: the user's
// selection is no part of the result. (Drawn merely in the text's colours, a selection
// still splits the text into pieces clipped apart, some of which the print service's
// converters lose.) Each box comes back with its selection and scrolled as it was.
class SelectionHidden {
public:
    explicit SelectionHidden(QWidget& window) {
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        widgets.prepend(&window);
        for (QWidget* widget : widgets) {
            if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
                hide(plain);
            else if (auto* rich = qobject_cast<QTextEdit*>(widget))
                hide(rich);
            else if (auto* line = qobject_cast<QLineEdit*>(widget))
                hide(line);
        }
    }
    ~SelectionHidden() {
        for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
            (*it)();
    }
    SelectionHidden(const SelectionHidden&) = delete;
    SelectionHidden& operator=(const SelectionHidden&) = delete;

private:
    template <typename TextBox> void hide(TextBox* box) {
        const QTextCursor selected = box->textCursor();
        if (!selected.hasSelection())
            return;
        QScrollBar* across = box->horizontalScrollBar();
        QScrollBar* down = box->verticalScrollBar();
        const int x = across->value();
        const int y = down->value();
        QTextCursor plain = selected;
        plain.clearSelection();
        // Setting a cursor scrolls it into sight; the box stays where the user left it.
        box->setTextCursor(plain);
        across->setValue(x);
        down->setValue(y);
        restore_.push_back([box = QPointer<TextBox>(box), selected, x, y] {
            if (!box)
                return;
            box->setTextCursor(selected);
            box->horizontalScrollBar()->setValue(x);
            box->verticalScrollBar()->setValue(y);
        });
    }

    void hide(QLineEdit* line) {
        if (!line->hasSelectedText())
            return;
        const int start = line->selectionStart();
        const int length = line->selectionLength();
        // The cursor stands at the end the user dragged to.
        const bool cursorAtStart = line->cursorPosition() == start;
        line->deselect();
        restore_.push_back([line = QPointer<QLineEdit>(line), start, length, cursorAtStart] {
            if (!line)
                return;
            if (cursorAtStart)
                line->setSelection(start + length, -length);
            else
                line->setSelection(start, length);
        });
    }

    std::vector<std::function<void()>> restore_;
};

// A PDF writer, not a QPrinter: Qt draws a widget onto a printer as one picture of the page.
void setUp(QPdfWriter& pdf, const QString& title) {
    pdf.setResolution(pdfResolution);
    pdf.setPageLayout(printPageLayout());
    pdf.setTitle(title);
    pdf.setCreator(creator);
}

} // namespace

QPageLayout printPageLayout() {
    const QPageSize paper(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                              ? QPageSize::Letter
                              : QPageSize::A4);
    const QMarginsF margins(marginMillimetres, marginMillimetres, marginMillimetres,
                            marginMillimetres);
    return QPageLayout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

bool writeWindowPdf(QWidget& widget, const QString& title, QIODevice& out) {
    const QSizeF size = widget.size();
    if (size.isEmpty())
        return false;
    QPdfWriter pdf(&out);
    setUp(pdf, title);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    // The painter's origin is the top left of the printable area.
    const QSizeF area = pdf.pageLayout().paintRectPixels(pdf.resolution()).size();
    const qreal scale = std::min(area.width() / size.width(), area.height() / size.height());
    const qreal left = (area.width() - size.width() * scale) / 2;
    // The styles paint some controls (a button's face) into a picture of screen pixels
    // whenever the painter only moves or scales; under a shear they draw in lines and fills.
    // This one is far below a printer's dot across the whole window.
    constexpr qreal hairShear = 1e-6;
    painter.setTransform(QTransform(scale, hairShear, 0, scale, left, 0));
    bool continued = true;
    {
        const SelectionHidden plain(widget);
        TextContinuation rest(widget);
        widget.render(&painter, QPoint(), rest.pictureRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
        continued = rest.draw(painter, pdf, {left, 0, scale, size.height() * scale, area.height()});
    }
    return painter.end() && continued;
}

bool writeTextPdf(const QString& text, const QString& title, QIODevice& out) {
    QPdfWriter pdf(&out);
    setUp(pdf, title);
    // The text keeps a margin of its own (2 cm, QTextDocument's) inside the page.
    pdf.setPageMargins(QMarginsF());
    QTextDocument document;
    QFont font(textFamily, textPointSize);
    font.setStyleHint(QFont::SansSerif);
    document.setDefaultFont(font);
    document.setPlainText(text);
    // Lays the text out on the printable area page by page; a painter that cannot start
    // leaves nothing written.
    const qint64 before = out.pos();
    document.print(&pdf);
    return out.pos() > before;
}

} // namespace orvista
