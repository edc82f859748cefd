/*
 * Checks the options of the two table verbs and carries the verbs out. One way, a test is turned
 * into a table and written as CSV; the other way, CSV bytes become a table and then the bytes of a
 * test file, and the work stops at the first stage that reports problems. Both ways end in the
 * same writing helper, which replaces an existing file only when force is set. The options have to
 * pass error() first, because building a test relies on the encoding name being a known one.
 */
#include "tableverbs.h"

#include "csvdialect.h"
#include "platform/files/outputfile.h"
#include "platform/files/systemerror.h"
#include "tablereader.h"
#include "tabletotest.h"
#include "tablewriter.h"
#include "testtotable.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace orvista {

namespace {

// Far beyond any test an author writes, and still read whole without trouble.
constexpr qint64 largestTable = 256 * 1024 * 1024;
// Problems listed at most: past these the table wants a look as a whole.
constexpr qsizetype problemsShown = 20;

// Canonical paths resolve symbolic links and relative parts, so two spellings of one file compare
// equal. Both files must exist: a missing one has an empty canonical path, and two missing files
// would otherwise count as the same.
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo x(a);
    const QFileInfo y(b);
    return x.exists() && y.exists() && x.canonicalFilePath() == y.canonicalFilePath();
}

// Without `force` the name is first taken with an exclusive create, so that a file made
// meanwhile is never replaced either; the bytes then take the place of that empty file in
// one rename, so that a failed write leaves nothing half-written under the name.
bool writeNewFile(const QString& path, const QByteArray& bytes, bool force, QString& error) {
    bool claimed = false;
    if (!force) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno == EEXIST
                        ? QStringLiteral("файл уже есть; чтобы заменить его, добавьте --force")
                        : systemErrorReason(errno);
            return false;
        }
        ::close(fd);
        claimed = true;
    }
    OpenStatus status = OpenStatus::Failed;
    const auto out = OutputFile::open(path, error, status);
    bool written = out && out->write(bytes);
    if (out && !written)
        error = out->errorString();
    written = written && out->commit(error);
    // Only a name claimed above is removed. With force the path may still hold the earlier file,
    // which has to survive a failed write.
    if (!written && claimed)
        QFile::remove(path);
    return written;
}

// Success is judged by `error` staying empty, so the caller must pass it in empty. The first check
// that fails sets the reason, and the file is opened only after its existence, kind and size have
// passed.
bool readTableBytes(const QString& path, QByteArray& bytes, QString& error) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists())
        error = QStringLiteral("файл не найден");
    else if (!info.isFile())
        error = QStringLiteral("это не обычный файл");
    else if (info.size() > largestTable)
        error = QStringLiteral("файл слишком велик для таблицы теста");
    else if (!file.open(QIODevice::ReadOnly))
        error = systemErrorReason(EACCES);
    if (!error.isEmpty())
        return false;
    bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so the error state is what tells a short
    // read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("ошибка чтения файла");
        return false;
    }
    return true;
}

// With 25 problems the first 20 are listed and one more line counts the other 5; with exactly 20
// there is no such line. The last line says that no test was written, so this may be called only
// before writing.
void printProblems(const QString& table, const QList<TableProblem>& problems, QTextStream& err) {
    for (qsizetype i = 0; i < problems.size() && i < problemsShown; ++i)
        err << "orvista-check: " << table << ": " << describe(problems[i]) << '\n';
    if (problems.size() > problemsShown)
        err << "orvista-check: " << table << ": "
            << QStringLiteral("и ещё замечаний: %1").arg(problems.size() - problemsShown) << '\n';
    err << "orvista-check: " << table << ": " << QStringLiteral("файл теста не записан") << '\n';
}

// Case is ignored, and an empty name, as when the option is not given, means Windows-1251. An
// unknown name gives nullopt, which error() turns into a message.
std::optional<TextEncoding> encodingNamed(const QString& given) {
    const QString name = given.toLower();
    if (name.isEmpty() || name == QLatin1String("windows-1251") || name == QLatin1String("cp1251"))
        return TextEncoding::Windows1251;
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return TextEncoding::Utf8;
    return std::nullopt;
}

} // namespace

bool TableVerbOptions::take(const QStringList& args, qsizetype& i) {
    const QString& a = args[i];
    if (a == QLatin1String("--force")) {
        force = true;
        return true;
    }
    QString* value = a == QLatin1String("--table")        ? &table
                     : a == QLatin1String("--from-table") ? &fromTable
                     : a == QLatin1String("--write")      ? &write
                     : a == QLatin1String("--encoding")   ? &encoding
                                                          : nullptr;
    // An option standing last has no value and is refused just like an unknown one, with i
    // unmoved. On success i is left on the value, not past it.
    if (!value || i + 1 >= args.size())
        return false;
    *value = args[++i];
    return true;
}

// The first rule broken is the one reported. An option counts as given when its text is not empty,
// so an empty value is the same as none.
QString TableVerbOptions::error(const QStringList& files) const {
    if (!table.isEmpty() && !fromTable.isEmpty())
        return QStringLiteral("--table и --from-table вместе не бывают");
    if (!table.isEmpty() && files.size() != 1)
        return QStringLiteral("для --table нужен один файл теста");
    // The two differ in emptiness exactly when one of the pair is given without the other.
    if (fromTable.isEmpty() != write.isEmpty())
        return QStringLiteral("--from-table ТАБЛИЦА и --write ФАЙЛ нужны вместе");
    if (!fromTable.isEmpty() && !files.isEmpty())
        return QStringLiteral("с --from-table файл теста называют только в --write");
    if (!encoding.isEmpty() && fromTable.isEmpty())
        return QStringLiteral("--encoding — только для --from-table");
    if (!encodingNamed(encoding))
        return QStringLiteral("неизвестная кодировка %1: можно utf-8 или windows-1251")
            .arg(encoding);
    // A lone --write was already refused above, so any() need only look at the two table options.
    if (force && !any())
        return QStringLiteral("--force — только для --table и --from-table");
    return {};
}

// The exit codes described here must stay in step with what writeTableOfTest returns.
QString tableVerbsUsage() {
    return QStringLiteral(
        "\n"
        "       orvista-check --table ТАБЛИЦА.csv ФАЙЛ\n"
        "       orvista-check --from-table ТАБЛИЦА.csv --write ФАЙЛ [--encoding utf-8]\n"
        "Тест в виде таблицы для LibreOffice Calc или Excel и обратно: строка на вопрос, и\n"
        "у каждого варианта его собственные баллы. --from-table записывает файл теста (в\n"
        "Windows-1251, если не сказано --encoding utf-8) и проверяет его, как описано выше.\n"
        "  --force       заменить ТАБЛИЦУ или ФАЙЛ, если такой уже есть\n"
        "Код выхода --table: 0 — таблица записана, 1 — записана, но чего-то из файла в ней нет\n"
        "(об этом сказано), 2 — не записана. --from-table: код проверки записанного файла,\n"
        "2 — файл не записан.\n");
}

int writeTableOfTest(const TableVerbOptions& options, const QString& test, bool quiet,
                     QTextStream& out, QTextStream& err) {
    // This comes before any writing: with force, the table would otherwise replace the very test
    // it is made from.
    if (sameFile(options.table, test)) {
        err << "orvista-check: " << options.table << ": "
            << QStringLiteral("таблица и тест — один и тот же файл") << '\n';
        return 2;
    }
    const TableOfTest made = tableOfTest(test);
    if (!made.readable) {
        err << "orvista-check: " << test << ": " << made.error << '\n';
        return 2;
    }
    QString error;
    if (!writeNewFile(options.table, tableCsv(made.table), options.force, error)) {
        err << "orvista-check: " << options.table << ": " << QStringLiteral("таблица не записана: ")
            << error << '\n';
        return 2;
    }
    if (!quiet)
        for (const QString& note : made.notes)
            out << test << ": " << note << '\n';
    // Quiet silences the notes but not the status, so a table with notes still gives 1.
    return made.notes.isEmpty() ? 0 : 1;
}

// Writing comes last, after both the table and the built test have shown no problems, so a faulty
// table leaves an existing test file untouched even with force.
bool buildTestFromTable(const TableVerbOptions& options, QTextStream& err) {
    QByteArray bytes;
    QString error;
    if (!readTableBytes(options.fromTable, bytes, error)) {
        err << "orvista-check: " << options.fromTable << ": " << error << '\n';
        return false;
    }
    if (sameFile(options.fromTable, options.write)) {
        err << "orvista-check: " << options.fromTable << ": "
            << QStringLiteral("таблица и тест — один и тот же файл") << '\n';
        return false;
    }
    const ReadTable read = readTable(readCsv(bytes));
    if (!read.problems.isEmpty()) {
        printProblems(options.fromTable, read.problems, err);
        return false;
    }
    // The optional is dereferenced directly, which holds only for options that error() has
    // accepted.
    const BuiltTest built = testFileOf(read.table, *encodingNamed(options.encoding));
    if (!built.problems.isEmpty()) {
        printProblems(options.fromTable, built.problems, err);
        return false;
    }
    if (!writeNewFile(options.write, built.bytes, options.force, error)) {
        err << "orvista-check: " << options.write << ": " << QStringLiteral("файл не записан: ")
            << error << '\n';
        return false;
    }
    return true;
}

} // namespace orvista
