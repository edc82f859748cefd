#pragma once
// The pieces every window's look is made of: back and text colours that show, fonts that
// resolve without a search, and the plain labels the windows lay out in twips.

#include "platform/widgets/form.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

class QLabel;
class QWidget;

namespace orvista {

// Fills the control's surface with the colour: the palette role given, drawn by the control
// itself where it fills its background.
void setBackColour(QWidget& control, QPalette::ColorRole role, const QColor& colour);
void setTextColour(QWidget& control, const QColor& colour);

// The first of the families that is installed (the windows name the family they were drawn
// with first, then stand-ins of like width). Naming a missing family would send every match
// of the font through the system's whole fallback search, about a millisecond each; where
// none is installed, the hint picks a like font.
QFont layoutFont(const QStringList& families, qreal points, bool bold = false,
                 QFont::StyleHint hint = QFont::SansSerif);

// The families the windows were drawn with, each followed by the stand-ins of like width that
// Debian installs.
inline const QStringList sansSerifFamilies{QStringLiteral("MS Sans Serif"),
                                           QStringLiteral("Microsoft Sans Serif"),
                                           QStringLiteral("Liberation Sans")};
inline const QStringList serifFamilies{QStringLiteral("Times New Roman"),
                                       QStringLiteral("Liberation Serif")};

// A label at its place, its text from the top left and wrapped at its width.
QLabel* makeLabel(QWidget* parent, const QString& text, const TwipRect& place);

} // namespace orvista
