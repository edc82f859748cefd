// orvista-check [--quiet] [--explain] [--map PICTURE] FILE...: what the program will make of
// each test file.

#include "checker.h"
#include "report.h"
#include "totalsmap.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

namespace {

const char* const usage =
    "Использование: orvista-check [--quiet] [--explain] [--map КАРТА] ФАЙЛ...\n"
    "Проверяет файлы тестов (.tst) так, как их прочтёт программа: число записей и вопросов,\n"
    "порядок записей, сдвиги полей, похожие на метки поля, оценки и границы, которые не числа,\n"
    "какие суммы баллов какой результат выберут и как часто выпадет каждый результат, если\n"
    "отвечать наугад.\n"
    "  --quiet       ничего не печатать, только код выхода\n"
    "  --explain     показать, какие баллы даёт каждый вариант каждого вопроса и из какой\n"
    "                строки они берутся (баллы записываются на одну запись позже)\n"
    "  --map КАРТА   нарисовать карту сумм баллов теста в КАРТА (.svg или .png); только для\n"
    "                одного файла теста\n"
    "  --help        эта справка\n"
    "Код выхода: 0 — замечаний нет, 1 — есть замечания, 2 — файл не удалось прочитать\n"
    "или карту не удалось нарисовать.\n";

struct Options {
    bool quiet = false;
    bool explain = false;
    bool help = false;
    QString map;
    QStringList files;
    QString error;
};

Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o.help = true;
        else if (a == QLatin1String("--quiet") || a == QLatin1String("-q"))
            o.quiet = true;
        else if (a == QLatin1String("--explain"))
            o.explain = true;
        else if (a == QLatin1String("--map") && i + 1 < args.size())
            o.map = args[++i];
        else if (a.startsWith(QLatin1String("--map=")))
            o.map = a.mid(6);
        else if (a.startsWith(QLatin1String("--")))
            o.error = QStringLiteral("неизвестный ключ %1").arg(a);
        else
            o.files.append(a);
    }
    if (o.error.isEmpty() && o.files.isEmpty())
        o.error = QStringLiteral("не указан файл теста");
    else if (o.error.isEmpty() && !o.map.isEmpty() && o.files.size() != 1)
        o.error = QStringLiteral("карта рисуется для одного файла теста");
    return o;
}

// Fonts for the map need the GUI part of Qt; a check alone starts faster without it. A
// command-line tool needs no display, so the platform is the offscreen one unless set.
std::unique_ptr<QCoreApplication> application(int& argc, char** argv) {
    bool drawing = false;
    for (int i = 1; i < argc; ++i)
        drawing = drawing || QByteArray(argv[i]).startsWith("--map");
    if (!drawing)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    const auto app = application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const Options options = parse(app->arguments().mid(1));
    if (options.help) {
        out << QString::fromUtf8(usage);
        return 0;
    }
    if (!options.error.isEmpty()) {
        err << "orvista-check: " << options.error << '\n' << QString::fromUtf8(usage);
        return 2;
    }
    int status = 0;
    for (const QString& path : options.files) {
        // The explanation comes as the file is read, before the report on the whole of it.
        out.flush();
        orvista::CheckOptions check;
        std::optional<orvista::ExplanationOutput> explanation;
        if (options.explain && !options.quiet) {
            explanation.emplace(path);
            check.explain = [&](const orvista::ExplainedScreen& s) { explanation->add(s); };
        }
        const orvista::CheckReport report = orvista::checkTestFile(path, check);
        explanation.reset();
        if (!report.readable)
            status = 2;
        else if (!report.clean() && status == 0)
            status = 1;
        if (!options.quiet)
            out << orvista::formatReport(path, report);
        if (options.map.isEmpty() || !report.readable)
            continue;
        QString error;
        if (!report.sharesKnown)
            error = QStringLiteral("в файле нет заголовка или итоговой записи");
        else if (orvista::writeTotalsMap(options.map, QFileInfo(path).fileName(), report, error))
            continue;
        out.flush();
        err << "orvista-check: " << options.map << ": карта не нарисована: " << error << '\n';
        status = 2;
    }
    return status;
}
