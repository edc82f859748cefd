/*
 * Carries out on the window's controls what a press of the big button asks for, and reads the
 * question text and the chosen option back from them. Controls are reached through the form's
 * guarded pointers and tested first, so a call for one that is gone does nothing or gives an empty
 * answer. Two flags note what was shown; Form1::Command8_Click reads them after the press to
 * decide whether to announce a screen.
 */
#include "app/form1testview.h"

#include "app/form1.h"
#include "app/form1options.h"
#include "app/unbrokentext.h"
#include "platform/files/textcapacity.h"
#include "platform/widgets/plaintext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace orvista {

namespace {

// Scale units to pixels, clipped to [0, limit]: what lies outside the strip is not drawn.
int clippedPixels(double units, double pixelsPerUnit, int limit) {
    const double pixels = units * pixelsPerUnit;
    // Written as a negation so that NaN also gives 0. The limit is tested before rounding, which
    // keeps huge values out of the int conversion: with a limit of 100, 10.6 gives 11 and 250
    // gives 100.
    if (!(pixels > 0))
        return 0;
    return pixels >= limit ? limit : static_cast<int>(std::lround(pixels));
}

// The share of the strip that the fill covers, in percent: the test's progress as a screen
// reader reads it.
int coveredPercent(double left, double width) {
    // Both ends are clamped before subtracting, so only the part on the scale counts: a fill from
    // 0 to a quarter of the scale gives 25.
    const double from = std::clamp(left, 0.0, progressScaleWidth);
    const double to = std::clamp(left + width, 0.0, progressScaleWidth);
    constexpr double wholeInPercent = 100;
    const double covered = (to - from) * wholeInPercent / progressScaleWidth;
    return covered > 0 ? static_cast<int>(std::lround(covered)) : 0;
}

} // namespace

void Form1TestView::setCommand8Caption(const QString& caption) {
    if (form_.Command8)
        form_.Command8->setText(caption);
}

QString Form1TestView::text1() const {
    return form_.Text1 ? plainTextOf(*form_.Text1) : QString();
}

void Form1TestView::setText1(const QString& text) {
    // A test file that is no test may hold a field of megabytes; the box keeps its start.
    if (!form_.Text1)
        return;
    setUnbrokenAwareText(*form_.Text1, withinTextCapacity(text));
}

void Form1TestView::setOptionCaption(int option, const QString& caption) {
    // Set even when the caption is empty or the button is gone, since it records the press, not
    // the control.
    showedScreen_ = true;
    if (QRadioButton* button = optionButton(form_, option))
        setOptionText(*button, withinTextCapacity(caption));
}

bool Form1TestView::isOptionSelected(int option) const {
    const QRadioButton* button = optionButton(form_, option);
    return button && button->isChecked();
}

void Form1TestView::clearOption(int option) {
    if (QRadioButton* button = optionButton(form_, option))
        clearSelection(*button);
}

void Form1TestView::placeFill(double left, double top, double width, double height) {
    if (!form_.ProgressBar1 || !form_.PicFill)
        return;
    const QRect inside = form_.ProgressBar1->contentsRect();
    const double perX = inside.width() / progressScaleWidth;
    const double perY = inside.height() / progressScaleHeight;
    const int x = clippedPixels(left, perX, inside.width());
    const int y = clippedPixels(top, perY, inside.height());
    // Width and height are limited to what remains past x and y: in a strip 400 pixels wide
    // inside, a fill at 100 gets at most 300.
    form_.PicFill->setGeometry(inside.x() + x, inside.y() + y,
                               clippedPixels(width, perX, inside.width() - x),
                               clippedPixels(height, perY, inside.height() - y));
    form_.ProgressBar1->setValue(coveredPercent(left, width));
}

void Form1TestView::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void Form1TestView::showResults() {
    // Set before the hook and even without one, so Command8_Click then leaves the focus alone.
    showedResults_ = true;
    if (form_.showResults)
        form_.showResults();
}

} // namespace orvista
