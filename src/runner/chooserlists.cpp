/*
 * Reads the disk afresh on each call and keeps no state; a folder that cannot be read gives empty
 * name lists.
 */
#include "runner/chooserlists.h"

#include <QDir>
#include <QFileInfo>

namespace orvista {

namespace {

constexpr QDir::SortFlags listOrder = QDir::Name | QDir::IgnoreCase;

} // namespace

QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

QStringList folderChain(const QString& volumeRoot, const QString& folder) {
    QString top = volumeRoot;
    QString relative = QDir(top).relativeFilePath(folder);
    // From /media/usb, /home/a is "../../home/a": it lies outside the volume, so the chain starts
    // at "/" instead.
    if (relative.startsWith(QLatin1String(".."))) {
        top = QDir::rootPath();
        relative = QDir(top).relativeFilePath(folder);
    }
    QStringList chain{top};
    QString path = top;
    for (const QString& name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The top folder itself comes out as ".", leaving the chain with the top alone.
        if (name == QLatin1String("."))
            continue;
        path = QDir(path).filePath(name);
        chain.append(path);
    }
    return chain;
}

QStringList subfolderNames(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, listOrder);
}

QStringList testFileNames(const QString& folder) {
    // QDir's name filters ignore case unless QDir::CaseSensitive is given.
    return QDir(folder).entryList({QStringLiteral("*.tst")}, QDir::Files, listOrder);
}

} // namespace orvista
