#include "runner/chooserlists.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace orvista {

namespace {

const QString rootFolder = QStringLiteral("/");

constexpr QDir::SortFlags listOrder = QDir::Name | QDir::IgnoreCase;

} // namespace

std::vector<ChooserVolume> readyVolumes() {
    std::vector<ChooserVolume> volumes;
    const QString root = QStorageInfo::root().rootPath();
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // Containers mount single files (hosts, resolv.conf) too; only folders can be browsed.
        if (!storage.isValid() || !storage.isReady() || !canListFolder(storage.rootPath()))
            continue;
        volumes.push_back({storage.rootPath(), storage.name()});
    }
    std::sort(volumes.begin(), volumes.end(),
              [&root](const ChooserVolume& a, const ChooserVolume& b) {
                  const bool aRoot = a.rootPath == root;
                  const bool bRoot = b.rootPath == root;
                  if (aRoot != bRoot)
                      return aRoot;
                  return a.rootPath < b.rootPath;
              });
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const ChooserVolume& a, const ChooserVolume& b) {
                                  return a.rootPath == b.rootPath;
                              }),
                  volumes.end());
    return volumes;
}

bool volumeIsReady(const QString& rootPath) {
    const QStorageInfo storage(rootPath);
    return storage.isValid() && storage.isReady() && storage.rootPath() == rootPath &&
           canListFolder(rootPath);
}

QString volumeRootOf(const QString& folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() && !storage.rootPath().isEmpty() ? storage.rootPath() : rootFolder;
}

bool canListFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

QStringList folderChain(const QString& volumeRoot, const QString& folder) {
    QString top = volumeRoot;
    QString relative = QDir(top).relativeFilePath(folder);
    if (relative.startsWith(QLatin1String(".."))) {
        top = rootFolder;
        relative = QDir(top).relativeFilePath(folder);
    }
    QStringList chain{top};
    QString path = top;
    for (const QString& name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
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
    return QDir(folder).entryList({QStringLiteral("*.tst")}, QDir::Files, listOrder);
}

} // namespace orvista
