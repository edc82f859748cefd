#pragma once
// The main window's controls as the big button's press sees them.

#include "runner/testpress.h"

namespace orvista {

class Form1;

class Form1TestView : public TestView {
public:
    explicit Form1TestView(Form1& form) : form_(form) {}

    void setCommand8Caption(const QString& caption) override;
    QString text1() const override;
    void setText1(const QString& text) override;
    void setOptionCaption(int option, const QString& caption) override;
    bool isOptionSelected(int option) const override;
    void clearOption(int option) override;
    void placeFill(double left, double top, double width, double height) override;
    void setClipboardText(const QString& text) override;
    void showResults() override;

    // What the press came to: a new screen of the test (a question or the wrap-up), the
    // results window.
    bool showedScreen() const { return showedScreen_; }
    bool showedResults() const { return showedResults_; }

private:
    Form1& form_;
    bool showedScreen_ = false;
    bool showedResults_ = false;
};

} // namespace orvista
