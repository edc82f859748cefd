/*
 * Puts caption, icon, colour and type size on an existing widget; the frame flags are not touched
 * here, as makeWindow hands them to the constructor.
 */
#include "platform/widgets/windowsetup.h"

#include "platform/widgets/widgetlook.h"

#include <QIcon>

namespace orvista {

void setUpWindow(QWidget& window, const WindowSetup& setup, QObject* form) {
    window.setWindowTitle(setup.caption);
    window.setWindowIcon(setup.icon);
    if (setup.back.isValid())
        setBackColour(window, QPalette::Window, setup.back);
    // A point size must be above zero, so 0 leaves the inherited font alone.
    if (setup.pointSize > 0) {
        QFont font = window.font();
        font.setPointSize(setup.pointSize);
        window.setFont(font);
    }
    if (form)
        window.installEventFilter(form);
}

} // namespace orvista
