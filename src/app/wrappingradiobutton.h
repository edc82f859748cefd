#pragma once
// An option button whose caption wraps onto further lines when it is wider than the
// button, so a long answer stays readable in the fixed height of its band.

#include <QRadioButton>

namespace orvista {

class WrappingRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvista
