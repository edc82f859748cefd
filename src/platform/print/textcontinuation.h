#pragma once
// The text a window's text boxes cannot show, carried on paper: a picture of the window
// alone would cut a long result off at the box's lower edge. For as long as it lives, every
// text box of the window shows its text from the beginning, so that the picture holds the
// start; the line the box's lower edge cuts is left out of the picture, and from it on the
// text follows below the picture, line by line as the box breaks its lines, in the box's
// font and at the picture's scale, on as many pages as it takes.

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPlainTextEdit;
class QWidget;

namespace orvista {

class TextContinuation {
public:
    explicit TextContinuation(QWidget& window);
    // Each box is scrolled back to where the user left it.
    ~TextContinuation();
    TextContinuation(const TextContinuation&) = delete;
    TextContinuation& operator=(const TextContinuation&) = delete;

    // What of the window the picture is to show: all of it but the cut lines' strips.
    QRegion pictureRegion() const;

    // Where the picture lies, in the painter's page coordinates: its top left, its scale
    // (page units to a pixel of the window) and its height; and the height of a page's
    // printable area. The painter's origin is the top left of the printable area.
    struct Picture {
        qreal left = 0;
        qreal top = 0;
        qreal scale = 1;
        qreal height = 0;
        qreal pageHeight = 0;
    };
    // Fills the cut lines' strips as the boxes fill their background, and draws the lines
    // that no box showed whole below the picture, each box's after the one before, starting
    // a new page wherever the next line would not fit. False when a page could not be
    // started.
    bool draw(QPainter& painter, QPagedPaintDevice& pages, const Picture& picture) const;

private:
    struct Box {
        QPointer<QPlainTextEdit> box;
        int vertical = 0;
        int horizontal = 0;
        // Where the first line the box does not show whole begins; -1 when it shows all.
        int firstUnshown = -1;
        // Below the last line shown whole, in the window's coordinates; empty when none.
        QRect cutStrip;
    };

    // From the box's first unshown line on, at y (page units), which moves on past each
    // line drawn.
    bool drawLines(QPainter& painter, QPagedPaintDevice& pages, const Box& entry,
                   const Picture& picture, qreal& y) const;

    QWidget& window_;
    std::vector<Box> boxes_;
};

} // namespace orvista
