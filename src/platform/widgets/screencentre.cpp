#include "platform/widgets/screencentre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvista {

namespace {

QPoint screenMiddle() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().center() : QPoint();
}

// Moves the window once, when the window manager has put a frame around it.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Move && window_.isVisible()) {
            const QRect frame = window_.frameGeometry();
            if (frame.size() != window_.size()) {
                // A window's position is that of its frame.
                window_.removeEventFilter(this);
                window_.move(screenMiddle() - QRect(QPoint(), frame.size()).center());
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void centreOnScreen(QWidget& window) {
    window.move(screenMiddle() - window.rect().center());
    new FrameCentring(window);
}

} // namespace orvista
