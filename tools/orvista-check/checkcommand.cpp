/*
 * Turns the command line of the checker into an exit status: parse() fills one Options value, and
 * runCheckCommand() acts on it. Help, version, errors in the command and writing a table each end
 * the run early; otherwise every file goes through checkTestFile() and its report is printed
 * unless quiet. Standard input is first copied to a temporary file, and a test built from a table
 * takes the place of the file list. The map comes last for a file, through the writer the caller
 * passes in. The exit status only rises as files are worked through.
 */
#include "checkcommand.h"

#include "report.h"
#include "tableverbs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <memory>
#include <optional>

namespace orvista {

namespace {

// Kept as UTF-8 bytes and decoded when printed. The exit statuses in its last lines have to agree
// with findingsStatus and failureStatus below.
const char* const usage =
    "Использование: orvista-check [--quiet] [--explain] [--map КАРТА] [--] ФАЙЛ...\n"
    "Проверяет файлы тестов (.tst) так, как их прочтёт программа: число записей и вопросов,\n"
    "порядок записей, сдвиги полей, похожие на метки поля, оценки и границы, которые не числа,\n"
    "какие суммы баллов какой результат выберут и как часто выпадет каждый результат, если\n"
    "отвечать наугад. ФАЙЛ «-» — тест из стандартного ввода.\n"
    "  -q, --quiet   не печатать отчёт, только код выхода (ошибки — в стандартный поток\n"
    "                ошибок)\n"
    "  --explain     показать, какие баллы даёт каждый вариант каждого вопроса и из какой\n"
    "                строки они берутся (баллы записываются на одну запись позже)\n"
    "  --map КАРТА   нарисовать карту сумм баллов теста в КАРТА (.svg или .png); только для\n"
    "                одного файла теста\n"
    "  -h, --help    эта справка\n"
    "  --version     версия программы\n"
    "  --            дальше только файлы, даже если имя начинается с «-»\n"
    "Код выхода: 0 — замечаний нет, 1 — есть замечания, 2 — файл не удалось прочитать,\n"
    "карту не удалось нарисовать или командная строка с ошибкой.\n";

// The macro has to expand to a string literal, since it is joined to its neighbours by the
// compiler.
const char* const version = "orvista-check " ORVISTA_VERSION "\n";

// The name a test read from standard input goes by in the report and on the map.
const QString standardInputName = QStringLiteral("(стандартный ввод)");

constexpr int findingsStatus = 1;
constexpr int failureStatus = commandFailureStatus;

// What parse() makes of the arguments. A non-empty error means the other fields may be half
// filled, as parsing stops at the first mistake; an empty map means none was asked for.
struct Options {
    bool quiet = false;
    bool explain = false;
    bool help = false;
    bool version = false;
    QString map;
    TableVerbOptions tables;
    QStringList files;
    QString error;
};

// Goes through the arguments once, the program's name already removed. A value after --map is
// taken as it stands, even if it looks like an option: "--map --quiet a.tst" names a map "--quiet"
// and leaves quiet off. Options not known here are offered to the table options, which get the
// index by name so that they can work with the arguments that follow.
Options parse(const QStringList& args) {
    Options o;
    bool options = true;
    for (qsizetype i = 0; i < args.size() && o.error.isEmpty(); ++i) {
        const QString& a = args[i];
        // A lone "-" is standard input, and names no option.
        if (!options || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-')))
            o.files.append(a);
        else if (a == QLatin1String("--"))
            options = false;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o.help = true;
        else if (a == QLatin1String("--version"))
            o.version = true;
        else if (a == QLatin1String("--quiet") || a == QLatin1String("-q"))
            o.quiet = true;
        else if (a == QLatin1String("--explain"))
            o.explain = true;
        else if (a == QLatin1String("--map") && i + 1 < args.size())
            o.map = args[++i];
        else if (a == QLatin1String("--map"))
            o.error = QStringLiteral("после --map нужно имя файла карты");
        else if (a.startsWith(QLatin1String("--map=")))
            o.map = a.mid(6);
        else if (o.tables.take(args, i))
            continue;
        else
            o.error = QStringLiteral("неизвестный ключ %1").arg(a);
    }
    // Checks on the command as a whole come after the loop, since files and options may stand in
    // either order. Each is made only while there is no error yet, so the first one found is the
    // one told.
    if (o.error.isEmpty())
        o.error = o.tables.error(o.files);
    // No file is needed when the test comes from a table. For a map the files and the table work
    // are added up and must come to one: two files give at least 2 and are refused.
    if (o.error.isEmpty() && o.files.isEmpty() && o.tables.fromTable.isEmpty())
        o.error = QStringLiteral("не указан файл теста");
    else if (o.error.isEmpty() && !o.map.isEmpty() && o.files.size() + o.tables.any() != 1)
        o.error = QStringLiteral("карта рисуется для одного файла теста");
    return o;
}

// The checker reads regular files only, as the program does; standard input is copied into
// one first. Empty, with the reason in `error`, when that fails.
std::unique_ptr<QTemporaryFile> copyOfStandardInput(QString& error) {
    QFile in;
    auto copy = std::make_unique<QTemporaryFile>();
    // The temporary file has to be opened before it has a name, and the caller needs that name as
    // the path to check.
    if (!in.open(stdin, QIODevice::ReadOnly) || !copy->open()) {
        error = QStringLiteral("стандартный ввод не удалось прочитать");
        return nullptr;
    }
    constexpr qint64 chunk = 256 * 1024;
    // Copied in pieces, so that memory use does not grow with the input. An empty read ends the
    // loop both at the end of the input and on an error, which is why in.error() is looked at
    // afterwards.
    for (QByteArray bytes; !(bytes = in.read(chunk)).isEmpty();) {
        if (copy->write(bytes) != bytes.size()) {
            error = QStringLiteral("стандартный ввод не удалось сохранить во временный файл: %1")
                        .arg(copy->errorString());
            return nullptr;
        }
    }
    // The checker opens the copy again by its name, so bytes still in this object's buffer would
    // be missing from what it reads. An unflushed copy therefore counts as a failure.
    if (in.error() != QFileDevice::NoError || !copy->flush()) {
        error = QStringLiteral("стандартный ввод не удалось прочитать");
        return nullptr;
    }
    // The file is removed when this object is destroyed, so the caller must hold it for as long as
    // the path is in use.
    return copy;
}

} // namespace

bool asksForMap(int argc, char** argv) {
    // Decided by the one parser, so that a file named "--map…" after "--", or the value of
    // another option, is not taken for the option; a command in error is told by the checker.
    QStringList arguments;
    // Starts at 1 to leave out the program's name, as runCheckCommand() does with mid(1); parse()
    // would take it for a file.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Options options = parse(arguments);
    return options.error.isEmpty() && !options.map.isEmpty();
}

int runCheckCommand(const QStringList& arguments, const MapWriter& writeMap) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const Options options = parse(arguments.mid(1));
    // Help and version are looked at before the error, so "--help" alone gives 0 although parse()
    // also notes that no file was named. Parsing stops at a mistake, however: with an unknown
    // option before it, --help is not reached and the status is 2.
    if (options.help) {
        out << QString::fromUtf8(usage) << tableVerbsUsage();
        return 0;
    }
    if (options.version) {
        out << QString::fromUtf8(version);
        return 0;
    }
    if (!options.error.isEmpty()) {
        err << "orvista-check: " << options.error << '\n' << QString::fromUtf8(usage);
        return failureStatus;
    }
    // Writing a table replaces the check. There is a first file to take unless fromTable is set,
    // since parse() refuses an empty list otherwise.
    if (!options.tables.table.isEmpty())
        return writeTableOfTest(options.tables, options.files.first(), options.quiet, out, err);
    QStringList files = options.files;
    if (!options.tables.fromTable.isEmpty()) {
        if (!buildTestFromTable(options.tables, err))
            return failureStatus;
        files = {options.tables.write}; // and checked as any test file
    }
    // Moves only upwards over the files: findings set 1 only where it is still 0, while a failure
    // sets 2. An unreadable file followed by one with findings thus ends in 2.
    int status = 0;
    // Errors go to standard error, after whatever the report has printed so far.
    const auto fail = [&](const QString& what) {
        out.flush();
        err << "orvista-check: " << what << '\n';
        err.flush();
        status = failureStatus;
    };
    for (const QString& file : files) {
        // Declared inside the loop so that the copy outlives the check of its path and is gone
        // before the next file.
        std::unique_ptr<QTemporaryFile> standardInput;
        QString path = file;
        QString name = file;
        // The list no longer tells what stood before "--", so a "-" after it is standard input
        // too; a file of that name can be given as "./-".
        if (file == QLatin1String("-")) {
            QString error;
            standardInput = copyOfStandardInput(error);
            if (!standardInput) {
                fail(error);
                continue;
            }
            path = standardInput->fileName();
            name = standardInputName;
        }
        // The explanation comes as the file is read, before the report on the whole of it.
        out.flush();
        CheckOptions check;
        std::optional<ExplanationOutput> explanation;
        if (options.explain && !options.quiet) {
            explanation.emplace(name);
            // Holds the explanation by reference, so it may only be called while the explanation
            // exists, that is, during the check below.
            check.explain = [&](const ExplainedScreen& s) { explanation->add(s); };
        }
        const CheckReport report = checkTestFile(path, check);
        // Ended here so that the explanation is finished before the report or an error message is
        // written.
        explanation.reset();
        if (!report.readable) {
            fail(QStringLiteral("%1: %2").arg(name, report.readError));
            continue;
        }
        if (!report.clean() && status == 0)
            status = findingsStatus;
        if (!options.quiet)
            out << formatReport(name, report);
        if (options.map.isEmpty())
            continue;
        // Without shares the writer is not called at all. They are known only for a test with both
        // a header and a closing record. Either way a map that is not drawn makes the status 2,
        // even if the report has no findings.
        QString error;
        if (!report.sharesKnown)
            error = QStringLiteral("в файле нет заголовка или итоговой записи");
        else if (writeMap(options.map, QFileInfo(name).fileName(), report, error))
            continue;
        fail(QStringLiteral("%1: карта не нарисована: %2").arg(options.map, error));
    }
    return status;
}

} // namespace orvista
