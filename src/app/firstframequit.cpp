#include "app/firstframequit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace orvista {

namespace {

// Any widget of the window may paint first: an opaque child that covers its parent spares
// the parent its own paint event. The quit waits for the event loop, by which time the whole
// frame has been painted and handed to the platform.
class FirstFrameWatcher : public QObject {
public:
    explicit FirstFrameWatcher(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!quitting_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            quitting_ = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget* window_;
    bool quitting_ = false;
};

} // namespace

void quitAfterFirstFrameIfAsked(QWidget* window) {
    if (!window || qEnvironmentVariableIntValue(quitAfterFirstFrameVariable) != 1)
        return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameWatcher(window));
}

} // namespace orvista
