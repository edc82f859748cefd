#pragma once
// The colour schemes and text sizes of the main window's test display. The menu check marks
// stay with the main window; these functions only set the controls' properties.

#include <QColor>

class QWidget;
class QPlainTextEdit;
class QRadioButton;
class QPushButton;

namespace orvista {

// The controls of the main window that the appearance choices touch.
struct TestDisplay {
    QWidget* form = nullptr;
    QPlainTextEdit* text1 = nullptr;
    QRadioButton* check1 = nullptr;
    QRadioButton* check2 = nullptr;
    QRadioButton* check3 = nullptr;
    QPushButton* command8 = nullptr;
};

enum class ColourScheme { Pink, Blue, Green };
enum class TextSize { Small, Mid, Big };

// Back colours of the options, the window and the question box, in that order, then the
// big button's.
void applyColourScheme(const TestDisplay& display, ColourScheme scheme);
// Font size of the options and the question box; name and weight stay.
void applyTextSize(const TestDisplay& display, TextSize size);

// The three sizes of the «Размер» menu, in points.
inline constexpr int smallTextPoints = 8;
inline constexpr int midTextPoints = 10;
inline constexpr int bigTextPoints = 12;

int textSizePoints(TextSize size);

} // namespace orvista
