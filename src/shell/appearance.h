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

// Gives one control a back colour that shows. When the control's own style sheet gives it a
// background, each such declaration is rewritten (a disabled rule too, so the colour stays
// while it is disabled; rules for other widgets stay); otherwise the colour goes into the
// palette role the control paints its surface with (Button for push and option buttons, Base
// for a text box), filling the background of plain widgets. Fonts and other declarations
// stay. The main window can use it for its look at load, so that both take the same road.
void setBackColour(QWidget* control, const QColor& colour);

QColor schemeColour(ColourScheme scheme);
QColor schemeButtonColour(ColourScheme scheme);
int textSizePoints(TextSize size);

} // namespace orvista
