#include "platform/print/textcontinuation.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace orvista {

namespace {

// Line heights are fractions of a pixel, the box's rows whole pixels.
constexpr qreal pixelRounding = 0.5;

QPlainTextDocumentLayout* linesOf(const QPlainTextEdit& box) {
    return qobject_cast<QPlainTextDocumentLayout*>(box.document()->documentLayout());
}

// Where the first line that the box, scrolled to its start, does not show whole begins; -1
// when it shows every line.
int firstUnshownPosition(const QPlainTextEdit& box) {
    QPlainTextDocumentLayout* layout = linesOf(box);
    if (!layout)
        return -1;
    const int shownHeight = box.viewport()->height();
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            QTextCursor start(block);
            start.setPosition(block.position() + line.textStart());
            if (box.cursorRect(start).top() + line.height() > shownHeight + pixelRounding)
                return start.position();
        }
    }
    return -1;
}

// A window that has never been on screen lays its controls out only when first drawn;
// drawing one pixel of it does that, so that its boxes know what they show.
void layOut(QWidget& window) {
    if (window.isVisible())
        return;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    window.render(&pixel, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
}

} // namespace

TextContinuation::TextContinuation(QWidget& window) : window_(window) {
    QList<QPlainTextEdit*> boxes = window.findChildren<QPlainTextEdit*>();
    if (auto* itself = qobject_cast<QPlainTextEdit*>(&window))
        boxes.prepend(itself);
    layOut(window);
    for (QPlainTextEdit* box : boxes) {
        if (box != &window && !box->isVisibleTo(&window))
            continue;
        Box entry;
        entry.box = box;
        entry.vertical = box->verticalScrollBar()->value();
        entry.horizontal = box->horizontalScrollBar()->value();
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->minimum());
        box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->minimum());
        entry.firstUnshown = firstUnshownPosition(*box);
        if (entry.firstUnshown >= 0) {
            QTextCursor cut(box->document());
            cut.setPosition(entry.firstUnshown);
            const QWidget* viewport = box->viewport();
            // A box still draws a line that begins right at the lower edge of what it is
            // asked to draw: the strip takes the bottom row of the line above as well, the
            // blank below its letters.
            const int cutTop = std::max(0, box->cursorRect(cut).top() - 1);
            entry.cutStrip = QRect(viewport->mapTo(&window, QPoint(0, cutTop)),
                                   QSize(viewport->width(), viewport->height() - cutTop));
        }
        boxes_.push_back(entry);
    }
}

TextContinuation::~TextContinuation() {
    for (const Box& entry : boxes_) {
        if (!entry.box)
            continue;
        entry.box->verticalScrollBar()->setValue(entry.vertical);
        entry.box->horizontalScrollBar()->setValue(entry.horizontal);
    }
}

QRegion TextContinuation::pictureRegion() const {
    QRegion region(window_.rect());
    for (const Box& entry : boxes_)
        region -= entry.cutStrip;
    return region;
}

bool TextContinuation::draw(QPainter& painter, QPagedPaintDevice& pages,
                            const Picture& picture) const {
    qreal y = picture.top + picture.height;
    for (const Box& entry : boxes_) {
        if (!entry.box || entry.firstUnshown < 0)
            continue;
        painter.save();
        const QWidget* viewport = entry.box->viewport();
        painter.setTransform(
            QTransform(picture.scale, 0, 0, picture.scale, picture.left, picture.top));
        painter.fillRect(entry.cutStrip, viewport->palette().color(viewport->backgroundRole()));
        const bool drawn = drawLines(painter, pages, entry, picture, y);
        painter.restore();
        if (!drawn)
            return false;
    }
    return true;
}

bool TextContinuation::drawLines(QPainter& painter, QPagedPaintDevice& pages, const Box& entry,
                                 const Picture& picture, qreal& y) const {
    const QPlainTextEdit& box = *entry.box;
    QPlainTextDocumentLayout* layout = linesOf(box);
    // The lines stand where they would if the box went on below the picture.
    const qreal x = picture.left + box.viewport()->mapTo(&window_, QPoint()).x() * picture.scale;
    painter.setPen(box.palette().color(QPalette::Text));
    for (QTextBlock block = box.document()->findBlock(entry.firstUnshown); block.isValid();
         block = block.next()) {
        layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (block.position() + line.textStart() < entry.firstUnshown)
                continue;
            const qreal height = line.height() * picture.scale;
            // A line taller than a page goes on a page of its own, cut.
            if (y > 0 && y + height > picture.pageHeight) {
                if (!pages.newPage())
                    return false;
                y = 0;
            }
            painter.setTransform(QTransform(picture.scale, 0, 0, picture.scale, x, y));
            line.draw(&painter, QPointF(0, -line.y()));
            y += height;
        }
    }
    return true;
}

} // namespace orvista
