#pragma once
// An option button whose caption wraps onto further lines when it is wider than the
// button, so a long answer stays readable in the fixed height of its band. A screen reader
// finds it as a radio button with its caption; for one announcement it may also hear the
// question the option answers, read before the caption as the label of the option.

#include <QPointer>
#include <QRadioButton>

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
    QPointer<QWidget> announcedLabel_;
};

} // namespace orvista
