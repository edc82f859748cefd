#include "platform/widgets/form.h"

#include <QWindow>

namespace orvista {

Form::~Form() {
    delete window_.data();
}

void Form::load() {
    if (isLoaded() || loading_)
        return;
    loading_ = true;
    window_ = buildWindow();
    emit loaded();
    Form_Load();
    loading_ = false;
}

QWidget* Form::boxParent() const {
    if (isLoaded() && window_->isVisible())
        return window_;
    if (owner_ && owner_->isLoaded())
        return owner_->window();
    return nullptr;
}

void Form::standOverOwner() {
    if (window_->windowType() != Qt::Dialog || !owner_ || !owner_->isLoaded())
        return;
    // The window system learns whom a window stands over when it is mapped. The owner's
    // window may have been loaded afresh since the last show, so it is named every time.
    window_->winId();
    owner_->window()->winId();
    window_->windowHandle()->setTransientParent(owner_->window()->windowHandle());
}

void Form::show() {
    load();
    if (!isLoaded())
        return;
    standOverOwner();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Form::hide() {
    if (isLoaded())
        window_->hide();
}

void Form::unload() {
    if (!isLoaded())
        return;
    QWidget* w = window_;
    window_ = nullptr;
    w->hide();
    // A window is often unloaded from one of its own handlers (a button's click, a menu
    // command), so the tree is deleted once that handler has returned.
    w->deleteLater();
    emit unloaded();
}

} // namespace orvista
