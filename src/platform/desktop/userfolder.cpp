#include "platform/desktop/userfolder.h"

#include "platform/files/quoted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvista {

namespace {

const QStringList testFiles{QStringLiteral("*.tst")};

QString noWriteRight(const QFileInfo& folder) {
    return QStringLiteral("Нет права записи в папку %1.")
        .arg(quotedName(folder.absoluteFilePath()));
}

// Why a folder that mkpath could not make is not there: the first part of the path that
// exists is a file, or a folder nobody may write into.
QString whyNotMade(const QString& folder) {
    QFileInfo part(folder);
    while (!part.exists() && part.absoluteFilePath() != part.absolutePath())
        part = QFileInfo(part.absolutePath());
    if (part.exists() && !part.isDir())
        return QStringLiteral("%1 — это файл, а не папка.")
            .arg(quotedName(part.absoluteFilePath()));
    if (part.exists() && !part.isWritable())
        return noWriteRight(part);
    return QStringLiteral("Папку не удалось создать.");
}

void copySamples(const QDir& folder, const QString& samplesFolder) {
    const QDir samples(samplesFolder);
    for (const QString& name : samples.entryList(testFiles, QDir::Files)) {
        const QString copy = folder.filePath(name);
        // QFile::copy never replaces a file that is there.
        if (!QFile::copy(samples.filePath(name), copy))
            continue;
        // The installed samples are read-only; the user's copies are the user's to edit.
        QFile::setPermissions(copy,
                              QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

QString userFolderPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Orvista"));
}

QString prepareUserFolder(const QString& folder, const QString& samplesFolder) {
    const QFileInfo info(folder);
    if (!info.isDir() && !QDir().mkpath(folder))
        return whyNotMade(folder);
    if (!QFileInfo(folder).isWritable())
        return noWriteRight(info);
    const QDir dir(folder);
    if (dir.entryList(testFiles, QDir::Files).isEmpty())
        copySamples(dir, samplesFolder);
    return {};
}

} // namespace orvista
