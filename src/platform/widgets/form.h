#pragma once
// The life of one window: the object lives for the whole run; loading builds its widget
// tree in the state of its layout and runs Form_Load; unloading deletes the tree and keeps
// the object's own variables. Controls are QPointer members, so they read null while the
// window has been unloaded and its deletion processed; test isLoaded() instead.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace orvista {

class Form : public QObject {
    Q_OBJECT
public:
    explicit Form(QObject* parent = nullptr) : QObject(parent) {}
    ~Form() override;

    bool isLoaded() const { return !window_.isNull(); }
    QWidget* window() const { return window_; }

    // Builds the controls and runs Form_Load; nothing when already loaded.
    void load();
    // Loads if needed, makes the window visible and brings it to the front. Form_Load may
    // unload the window again (a refused second copy), and then nothing is shown.
    void show();
    void hide();
    // Hides and deletes the controls and menus (once the running handler returns); the
    // object's own variables stay.
    void unload();

signals:
    void loaded();
    void unloaded();

protected:
    // Creates the top-level widget with every control in its state at load.
    virtual QWidget* buildWindow() = 0;
    virtual void Form_Load() {}

private:
    QPointer<QWidget> window_;
    bool loading_ = false;
};

// The windows were laid out in twips: 1440 to the inch, so 15 to a pixel at 96 dots per inch.
inline constexpr int twipsPerPixel = 15;

// Twips to pixels, to the nearest pixel.
constexpr int twips(int value) {
    return (value + twipsPerPixel / 2) / twipsPerPixel;
}

// A control's place and size in twips, as each window lays its controls out.
struct TwipRect {
    int left;
    int top;
    int width;
    int height;
    QRect pixels() const { return {twips(left), twips(top), twips(width), twips(height)}; }
};

} // namespace orvista
