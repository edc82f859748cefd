#pragma once
// Moving a window that has no title bar by dragging its own surface. Presses on the
// surface's free area (not on any control lying on it) are reported; the handler then asks
// for the move, which the window manager carries out where it can, and otherwise follows
// the mouse here until the button is released.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QMouseEvent;
class QWidget;

namespace orvista {

class WindowMover : public QObject {
    Q_OBJECT
public:
    using PressHandler = std::function<void(const QMouseEvent&)>;

    // Watches the surface (a widget inside the window to move); lives as its child.
    WindowMover(QWidget* surface, PressHandler onFreePress);

    // Moves the window with the mouse from the press being reported, whatever its button.
    void startMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> surface_;
    PressHandler onFreePress_;
    QPoint pressGlobal_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QPoint grabOffset_;
    bool pressing_ = false;
    bool following_ = false;
};

} // namespace orvista
