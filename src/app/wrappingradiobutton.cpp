#include "app/wrappingradiobutton.h"

#include "app/unbrokentext.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace orvista {

namespace {

constexpr int captionFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

// Characters measured first: far more than fit across a button at any size the program uses.
constexpr qsizetype probeLength = 256;

bool hasRightToLeft(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// A caption with nowhere to break stays one line, drawn from the left and cut off at the
// button's edge; only its start shows. That start is drawn alone, with a width of the button
// more after it, so that the glyphs at the edge are shaped with what follows them as before.
// Right-to-left text runs the other way and is drawn whole.
QString visiblePart(const QString& caption, const QFontMetrics& metrics, int width) {
    if (hasLineBreakOpportunity(caption) || hasRightToLeft(caption))
        return caption;
    qsizetype length = probeLength;
    while (length < caption.size() && metrics.horizontalAdvance(caption.left(length)) <= 2 * width)
        length *= 2;
    if (length >= caption.size())
        return caption;
    if (caption.at(length - 1).isHighSurrogate())
        --length;
    return caption.left(length);
}

} // namespace

const WrappingRadioButton::CaptionFit& WrappingRadioButton::fitOf(int width) {
    if (fit_.width == width && fit_.font == font() && fit_.caption == text())
        return fit_;
    fit_.caption = text();
    fit_.font = font();
    fit_.width = width;
    const QFontMetrics metrics = fontMetrics();
    // A long caption is told from its start that it takes more than one line.
    const bool longStart = fit_.caption.size() > probeLength &&
                           metrics.horizontalAdvance(fit_.caption.left(probeLength)) > width;
    fit_.oneLine = !longStart && metrics.horizontalAdvance(fit_.caption) <= width;
    fit_.drawn = fit_.oneLine ? QString() : visiblePart(fit_.caption, metrics, width);
    return fit_;
}

void WrappingRadioButton::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    const CaptionFit& fit = fitOf(contents.width());
    if (fit.oneLine) {
        QRadioButton::paintEvent(event); // one line: the platform's own look
        return;
    }
    QStylePainter painter(this);
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contents, captionFlags, fit.drawn);
}

} // namespace orvista
