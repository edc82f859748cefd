#include "platform/widgets/windowmover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orvista {

WindowMover::WindowMover(QWidget* surface, PressHandler onFreePress)
    : QObject(surface), surface_(surface), onFreePress_(std::move(onFreePress)) {
    surface->installEventFilter(this);
}

void WindowMover::startMove() {
    if (!surface_ || !pressing_)
        return;
    QWidget* window = surface_->window();
    QWindow* handle = window->windowHandle();
    // The X11 move request always stands for the left button: a move begun with another
    // button would go on after that button is released, so those follow the mouse here.
    if (pressButton_ == Qt::LeftButton && handle && handle->startSystemMove())
        return;
    // Without a window manager that moves windows (a bare X server, for one) the window
    // follows the mouse by its movements.
    grabOffset_ = pressGlobal_ - window->frameGeometry().topLeft();
    following_ = true;
}

bool WindowMover::eventFilter(QObject* watched, QEvent* event) {
    if (watched != surface_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: { // the second press of a double click moves as well
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that a control let through (a label, a frame) still belongs to it.
        if (surface_->childAt(mouse->position().toPoint()))
            return false;
        pressGlobal_ = mouse->globalPosition().toPoint();
        pressButton_ = mouse->button();
        pressing_ = true;
        if (onFreePress_)
            onFreePress_(*mouse);
        pressing_ = false;
        return true;
    }
    case QEvent::MouseMove: {
        if (!following_)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton) {
            following_ = false;
            return false;
        }
        surface_->window()->move(mouse->globalPosition().toPoint() - grabOffset_);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (following_ && mouse->buttons() == Qt::NoButton) {
            following_ = false;
            return true;
        }
        return false;
    }
    default:
        break;
    }
    return false;
}

} // namespace orvista
