#pragma once
// The folder the chooser shows open, read from its folder list as a user reads it: the
// highlighted entry under the entries of the folders above it, the drive's root first.

#include "runner/form2.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace orvista::testsupport {

inline QString shownFolder(const Form2& chooser) {
    QStringList chain;
    for (const QTreeWidgetItem* item = chooser.Dir1->currentItem(); item; item = item->parent())
        chain.prepend(item->text(0));
    QString folder = chain.value(0);
    for (const QString& name : chain.mid(1))
        folder = QDir(folder).filePath(name);
    return folder;
}

} // namespace orvista::testsupport
