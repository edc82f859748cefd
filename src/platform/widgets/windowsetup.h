#pragma once
// What a window's layout says of the window itself, beside its controls: its frame, caption,
// icon, surface colour and type size, stated by each window in one place and put on its
// top-level widget in one step. Where the window stands and how large it is stays with each
// window: one is placed by its frame, another by its inside below a menu bar, a third centred.

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QWidget>

namespace orvista {

struct WindowSetup {
    // The frame and the buttons on it; Qt::Dialog for a window that stands over its owner.
    Qt::WindowFlags frame = Qt::Window;
    QString caption;
    QIcon icon;
    // The colour of the window's surface; none given, the system's.
    QColor back{};
    // The type size the controls were laid out for; 0, the system's.
    int pointSize = 0;
};

// Puts the setup on a top-level window just made. The form, when given, sees the window's
// events first: its close box and keys.
void setUpWindow(QWidget& window, const WindowSetup& setup, QObject* form = nullptr);

// A new top-level window of the class (QWidget, QDialog, QMainWindow) with the setup on it.
template <class Window> Window* makeWindow(const WindowSetup& setup, QObject* form = nullptr) {
    auto* window = new Window(nullptr, setup.frame);
    setUpWindow(*window, setup, form);
    return window;
}

} // namespace orvista
