#pragma once
// One press of the big button: reads the test file under number 1 record by record,
// shows the next question, scores the answer given on the screen before and, on the
// closing record, hands the result text on through the clipboard.

#include "runner/teststate.h"

#include <QString>

namespace orvista {

class SequentialFiles;

// The controls a press touches, so the press can run without a window.
class TestView {
public:
    virtual ~TestView() = default;

    virtual void setCommand8Caption(const QString& caption) = 0;
    virtual QString text1() const = 0;
    virtual void setText1(const QString& text) = 0;
    // Options are numbered 1 to 3.
    virtual void setOptionCaption(int option, const QString& caption) = 0;
    virtual bool isOptionSelected(int option) const = 0;
    virtual void clearOption(int option) = 0;
    // Places the fill in the progress strip's own scale (progressScaleWidth across, 1 down);
    // what lies outside the strip is not drawn.
    virtual void placeFill(double left, double top, double width, double height) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void showResults() = 0;
};

// The strip is full exactly at the wrap-up screen, where progress reaches 100.
inline constexpr double progressScaleWidth = 100;
inline constexpr double progressScaleHeight = 1;
// Far beyond the strip's height, so the fill always covers it from top to bottom.
inline constexpr double fillHeight = 700;

inline const QString nextQuestionCaption = QStringLiteral("Следующий вопрос");

// Command8_Click without the window. A press while number 1 is not open only sets the
// caption, as at the end of the file.
void pressCommand8(TestState& state, SequentialFiles& files, TestView& view);

} // namespace orvista
