#pragma once
// The controls a press of the big button touches, kept as plain values: the press runs
// without a window, its tests read back what it showed and the press benchmark times it alone.

#include "runner/testpress.h"

#include <QString>
#include <array>

namespace orvista::testsupport {

class RecordedView : public TestView {
public:
    QString caption; // Command8
    QString text;    // Text1
    std::array<QString, 3> options;
    std::array<bool, 3> selected{};
    QString clipboard;
    double fillWidth = -1; // -1: never placed
    // Every fill so far began at the strip's top left and reached below its bottom.
    bool fillsAnchored = true;
    int resultsShown = 0;

    // Chooses one option, as a click on it would; 0 chooses none.
    void select(int option) {
        selected = {};
        if (option >= 1 && option <= 3)
            selected[size_t(option - 1)] = true;
    }

    void setCommand8Caption(const QString& c) override { caption = c; }
    QString text1() const override { return text; }
    void setText1(const QString& t) override { text = t; }
    void setOptionCaption(int option, const QString& c) override {
        options[size_t(option - 1)] = c;
    }
    bool isOptionSelected(int option) const override { return selected[size_t(option - 1)]; }
    void clearOption(int option) override { selected[size_t(option - 1)] = false; }
    void placeFill(double left, double top, double width, double height) override {
        fillsAnchored = fillsAnchored && left == 0 && top == 0 && height == fillHeight;
        fillWidth = width;
    }
    void setClipboardText(const QString& t) override { clipboard = t; }
    void showResults() override { ++resultsShown; }
};

} // namespace orvista::testsupport
