#include "app/wrappingradiobutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvista {

void WrappingRadioButton::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (fontMetrics().horizontalAdvance(text()) <= contents.width()) {
        QRadioButton::paintEvent(event); // one line: the platform's own look
        return;
    }
    QStylePainter painter(this);
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contents, flags, text());
}

} // namespace orvista
