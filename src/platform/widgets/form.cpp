#include "platform/widgets/form.h"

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

void Form::show() {
    load();
    if (!isLoaded())
        return;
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
