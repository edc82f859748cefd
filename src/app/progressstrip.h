#pragma once
// The main window's progress strip (ProgressBar1): a framed box that the green fill moves
// across, and for a screen reader a progress bar with the share of the test done, 0 to 100.

#include <QFrame>

namespace orvista {

class ProgressStrip : public QFrame {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget* parent = nullptr);

    // How much of the strip the fill covers, in percent.
    int value() const { return value_; }
    // Clamped to 0..100; a screen reader is told of every change.
    void setValue(int percent);

    static constexpr int minimum = 0;
    static constexpr int maximum = 100;

private:
    int value_ = 0;
};

} // namespace orvista
