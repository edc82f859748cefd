#pragma once
// An option button whose caption wraps onto further lines when it is wider than the
// button, so a long answer stays readable in the fixed height of its band.

#include <QFont>
#include <QRadioButton>
#include <QString>

namespace orvista {

class WrappingRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint needs to know of the caption, worked out once per caption, font and width:
    // a caption of tens of thousands of characters would otherwise be measured and laid out
    // whole at every paint.
    struct CaptionFit {
        QString caption;
        QFont font;
        int width = -1;
        bool oneLine = false;
        QString drawn; // the part of the caption that can show
    };
    const CaptionFit& fitOf(int width);

    CaptionFit fit_;
};

} // namespace orvista
