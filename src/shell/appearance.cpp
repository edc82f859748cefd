#include "shell/appearance.h"

// Stand-in until the schemes are written.
namespace orvista {
void applyColourScheme(const TestDisplay&, ColourScheme) {}
void applyTextSize(const TestDisplay&, TextSize) {}
QColor schemeColour(ColourScheme) {
    return {};
}
QColor schemeButtonColour(ColourScheme) {
    return {};
}
int textSizePoints(TextSize) {
    return 12;
}
} // namespace orvista
