#pragma once
// A command button in the graphical style: its back colour (the palette's Button colour)
// fills it flat inside a raised three-dimensional edge, with its picture or caption
// centred, where the platform style would shade the colour away.

#include <QPushButton>

namespace orvista {

class GraphicalButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvista
