#include "platform/widgets/accesskeycues.h"

#include "platform/widgets/deferredicon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>

namespace orvista {

namespace {

class AltCueStyle : public QProxyStyle {
public:
    // Over the style in use, which a user may have chosen with -style.
    explicit AltCueStyle(const QString& base) : QProxyStyle(base) {
        qApp->installEventFilter(this);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_UnderlineShortcut && !altHeld_)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    // The menu bar's overflow button never shows in this program's windows: its picture is
    // read from its files only if it ever does (deferredicon.h).
    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (picture != SP_ToolBarHorizontalExtensionButton &&
            picture != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(picture, option, widget);
        return deferredIcon([base = QPointer<QStyle>(baseStyle()), picture] {
            return base ? base->standardIcon(picture) : QIcon();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
                setAltHeld(event->type() == QEvent::KeyPress);
            break;
        // A release that goes to another program (Alt+Tab) never reaches us.
        case QEvent::ApplicationDeactivate:
            setAltHeld(false);
            break;
        default:
            break;
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    void setAltHeld(bool held) {
        if (held == altHeld_)
            return;
        altHeld_ = held;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget))
                widget->update();
        }
    }

    bool altHeld_ = false;
};

} // namespace

void underlineAccessKeysWhileAltHeld() {
    if (!dynamic_cast<AltCueStyle*>(QApplication::style()))
        QApplication::setStyle(new AltCueStyle(QApplication::style()->name()));
}

} // namespace orvista
