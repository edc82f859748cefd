#pragma once
// An option button whose caption wraps onto further lines when it is wider than the
// button, so a long answer stays readable in the fixed height of its band. A screen reader
// finds it as a radio button with its caption; for one announcement it may also hear the
// question the option answers, read before the caption as the label of the option.

#include <QFont>
#include <QPointer>
#include <QRadioButton>
#include <QString>

namespace orvista {

class WrappingRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit WrappingRadioButton(QWidget* parent = nullptr);

    // The control a screen reader reads before the caption, until the focus leaves the
    // option; null for none.
    void setAnnouncedLabel(QWidget* label) { announcedLabel_ = label; }
    QWidget* announcedLabel() const { return announcedLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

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
    QPointer<QWidget> announcedLabel_;
};

} // namespace orvista
