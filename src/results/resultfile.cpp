#include "results/resultfile.h"

#include "platform/files/sequentialfiles.h"
#include "platform/files/textcapacity.h"
#include "results/resultjournal.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <QFileInfo>

#include <cerrno>

namespace orvista::ResultFile {

namespace {

// A result is a few paragraphs; anything this big was not written by Save, and reading it
// whole would only freeze the window.
constexpr qsizetype largestResultBytes = 1024 * 1024;

QString withoutFinalLineEnd(QString text) {
    static const QLatin1String windowsLineEnd("\r\n");
    if (text.endsWith(windowsLineEnd))
        text.chop(windowsLineEnd.size());
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

std::optional<QByteArray> readWhole(InputFile& in) {
    QByteArray bytes;
    while (!in.atEnd()) {
        const QByteArrayView chunk(in.begin(), in.available());
        // A NUL never occurs in a text file: this is a picture, a program or the like.
        if (chunk.contains('\0') || bytes.size() + chunk.size() > largestResultBytes)
            return std::nullopt;
        bytes.append(chunk);
        in.consume(chunk.size());
    }
    if (in.readFailed())
        return std::nullopt;
    return bytes;
}

} // namespace

SaveOutcome save(SequentialFiles& files, const QString& name, const QString& text, Placing placing,
                 QString& error) {
    if (files.openOutput(FileNumber::resultSave, name, NameUse::Given, placing) != OpenStatus::Ok) {
        error = files.errorString();
        return SaveOutcome::Failed;
    }
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const bool printed =
        files.printLine(FileNumber::resultSave, lines, SequentialFiles::LineEncoding::AnsiOrUtf8);
    if (!printed)
        error = files.errorString();
    // A failed write leaves the temporary copy uncommitted, so the close below cannot put a
    // half-written file in place of an earlier result.
    const bool closed = files.close(FileNumber::resultSave);
    if (printed && !closed) {
        error = files.errorString();
        if (files.nameTaken())
            return SaveOutcome::NameTaken;
    }
    return printed && closed ? SaveOutcome::Saved : SaveOutcome::Failed;
}

QString refusalOf(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("имя состоит из одних пробелов");
    QString unsafe;
    int error = 0;
    if (!SharedFolder::follow(name, unsafe, error) && error == EACCES)
        return unsafe;
    const QFileInfo typed(name);
    const QString target = typed.canonicalFilePath(); // empty when there is no such file
    QStringList names{typed.fileName()};
    if (!target.isEmpty())
        names << QFileInfo(target).fileName();
    else if (typed.isSymLink())
        names << QFileInfo(typed.symLinkTarget()).fileName();
    for (const QString& fileName : names) {
        if (fileName.endsWith(QLatin1String(".tst"), Qt::CaseInsensitive)) {
            // A result saved as a new .tst would show in the chooser among the tests.
            return target.isEmpty()
                       ? QStringLiteral("так называются файлы тестов (.tst), выберите другое имя")
                       : QStringLiteral("это файл теста, результат не записывается на его место");
        }
        if (fileName == ResultJournal::fileName)
            return QStringLiteral("это журнал сохранённых результатов, его строки не заменяются");
        // The chooser rewrites it at every pick and the results window deletes it.
        if (fileName == QuestionCountFile::fileName)
            return QStringLiteral("в этом файле программа хранит число вопросов теста и удаляет "
                                  "его после каждого теста");
    }
    return QString();
}

bool replacesFile(const QString& name, QString* linkTarget) {
    QString reason;
    int error = 0;
    const std::optional<QString> target = SharedFolder::follow(name, reason, error);
    if (!target || !QFileInfo(*target).isFile())
        return false;
    const QFileInfo typed(name);
    const QFileInfo reached(*target);
    if (linkTarget && typed.isSymLink() &&
        QFileInfo(reached.absolutePath()).canonicalFilePath() !=
            QFileInfo(typed.absolutePath()).canonicalFilePath())
        *linkTarget = reached.absoluteFilePath();
    return true;
}

std::optional<QString> lookUp(SequentialFiles& files, const QString& name) {
    // Devices and pipes are never result files, and some of them never end.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return std::nullopt;
    if (files.openInput(FileNumber::resultLookup, name, EncodingDetection::Lazy) !=
        OpenStatus::Ok) {
        files.close(FileNumber::resultLookup);
        return std::nullopt;
    }
    std::optional<QString> text;
    InputFile* in = files.input(FileNumber::resultLookup);
    if (const auto bytes = readWhole(*in)) {
        QString decoded = withoutFinalLineEnd(in->decode(*bytes));
        decoded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        decoded.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Save writes what a text box holds; a longer text came from elsewhere, and one
        // long line of it would freeze the window that shows it. An empty result is saved
        // as its line end: only a file with nothing in it at all holds no result.
        if (!bytes->isEmpty() && decoded.size() <= textCapacity)
            text = decoded;
    }
    files.close(FileNumber::resultLookup);
    return text;
}

} // namespace orvista::ResultFile
