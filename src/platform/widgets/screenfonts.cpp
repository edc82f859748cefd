#include "platform/widgets/screenfonts.h"

#include <QFontDatabase>
#include <QSet>

namespace orvista {

namespace {

// Qt names a family of several foundries "Family [Foundry]".
QString plainFamily(const QString& family) {
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

} // namespace

QStringList screenFontNames() {
    QStringList names;
    QSet<QString> seen;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        // Families the system keeps for itself are not the user's to pick.
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const QString name = plainFamily(family);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

} // namespace orvista
