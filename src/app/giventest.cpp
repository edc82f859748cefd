/*
 * Checks a test file's path step by step and returns the first obstacle found, or an empty string
 * when there is none.
 */
#include "app/giventest.h"

#include "platform/desktop/drives.h"
#include "platform/files/inputfile.h"

#include <QFileInfo>

namespace orvista {

namespace {

QString sentence(const QString& phrase) {
    return phrase.left(1).toUpper() + phrase.mid(1) + QLatin1Char('.');
}

} // namespace

QString givenTestProblem(const QString& path) {
    OpenStatus status = OpenStatus::Failed;
    // Opening comes first, so a file that cannot be opened is reported with that reason before its
    // name is judged.
    if (!InputFile::open(path, status, EncodingDetection::Lazy))
        return sentence(describe(status));
    // The suffix is what follows the last dot, so "a.b.TST" passes.
    const QFileInfo file(path);
    // The chooser lists only these, and only the visible ones.
    if (file.suffix().compare(QLatin1String("tst"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Это не файл теста: имена файлов тестов кончаются на «.tst».");
    if (file.fileName().startsWith(QLatin1Char('.')))
        return QStringLiteral("Скрытые файлы (с точкой в начале имени) окно выбора тестов не "
                              "показывает.");
    if (!canListFolder(file.absolutePath()))
        return QStringLiteral("Папку, в которой лежит файл, не удаётся просмотреть.");
    return QString();
}

} // namespace orvista
