// orvista-check FILE...: what the program will make of each test file.

#include "checker.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

const char* const usage =
    "Использование: orvista-check [--quiet] ФАЙЛ...\n"
    "Проверяет файлы тестов (.tst) так, как их прочтёт программа: число записей и вопросов,\n"
    "порядок записей, сдвиги полей, похожие на метки поля, оценки и границы, которые не числа,\n"
    "и какие суммы баллов какой результат выберут.\n"
    "  --quiet   ничего не печатать, только код выхода\n"
    "  --help    эта справка\n"
    "Код выхода: 0 — замечаний нет, 1 — есть замечания, 2 — файл не удалось прочитать.\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool quiet = false;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (const QString& a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << QString::fromUtf8(usage);
            return 0;
        }
        if (a == QLatin1String("--quiet") || a == QLatin1String("-q"))
            quiet = true;
        else
            files.append(a);
    }
    if (files.isEmpty()) {
        err << QString::fromUtf8(usage);
        return 2;
    }
    int status = 0;
    for (const QString& path : files) {
        const orvista::CheckReport report = orvista::checkTestFile(path);
        if (!report.readable)
            status = 2;
        else if (!report.clean() && status == 0)
            status = 1;
        if (!quiet)
            out << orvista::formatReport(path, report);
    }
    return status;
}
