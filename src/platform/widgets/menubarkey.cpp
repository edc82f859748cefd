/*
 * Gives the menu bar an F10 shortcut that activates its first visible, enabled entry that is no
 * separator; without one, nothing happens.
 */
#include "platform/widgets/menubarkey.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>

namespace orvista {

void openMenuBarOnF10(QMenuBar& bar) {
    // The bar owns the shortcut, so the captured reference outlives it.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &bar, [&bar] {
        for (QAction* entry : bar.actions()) {
            if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator()) {
                bar.setActiveAction(entry);
                return;
            }
        }
    });
}

} // namespace orvista
