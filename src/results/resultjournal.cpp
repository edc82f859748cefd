#include "results/resultjournal.h"

#include "platform/files/ansitext.h"
#include "platform/files/filedescriptor.h"
#include "platform/files/replacingfile.h"
#include "platform/files/sharedfolder.h"
#include "platform/files/spreadsheetrow.h"
#include "platform/files/systemerror.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvista::ResultJournal {

namespace {

// The most of the journal's end that is read to find a row cut short. No row the program
// writes is longer: the result text (a text box's 32,768 characters) and the name (an input
// box's 32,767) take at most three bytes a character in UTF-8, some 96 KiB each, the test's
// name and the numbers a few hundred bytes more. A row cut short thus starts within it, and a
// Save costs the same however large the journal has grown.
constexpr qint64 tailBytes = 256 * 1024;

// What ends a row (as spreadsheetRow() ends it), and nothing else in the journal (see
// withLfBreaks()).
constexpr char rowEnd[] = "\r\n";
constexpr qint64 rowEndSize = sizeof rowEnd - 1;

// One line break inside a field is LF alone, so that CR LF only ever ends a row: a row cut
// short by a crash is then told by the file not ending in CR LF.
QString withLfBreaks(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return value;
}

// A text that a spreadsheet would take for a formula when it comes first in a cell ("=",
// "+", "-", "@", a tab or a line break) gets an apostrophe before it, which spreadsheets read
// as "this is text". A test file from anywhere may carry a result text such as
// =HYPERLINK(...), and opening the journal must never run it.
QString asText(QString value) {
    if (!value.isEmpty() && startsFormula(value.front()))
        value.prepend(QLatin1Char('\''));
    return value;
}

QByteArray line(const QStringList& fields) {
    QStringList written;
    for (const QString& value : fields)
        written << withLfBreaks(value);
    return spreadsheetRow(written);
}

// Reads `size` bytes from `at`; false with the error number when the file gave fewer.
bool readAt(int fd, char* into, qint64 size, qint64 at, int& error) {
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(fd, into + done, size_t(size - done), at + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return false;
        }
        done += got;
    }
    return true;
}

// Closes a row that a copy which died while writing it left without its end: the quote it
// left open, if any, then the row's end. CR LF stands only at the end of a row, so the row
// cut short is what follows the last one, and its quotes tell whether it stopped inside a
// quoted field: every field is balanced but the one cut short.
std::optional<QByteArray> rowEndAfterCrash(int fd, qint64 size, int& error) {
    char end[rowEndSize] = {};
    const qint64 endSize = std::min(size, rowEndSize);
    if (!readAt(fd, end, endSize, size - endSize, error))
        return std::nullopt;
    if (QByteArrayView(end, endSize) == QByteArrayView(rowEnd))
        return QByteArray();
    const qint64 tailSize = std::min(size, tailBytes);
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (!readAt(fd, tail.data(), tailSize, size - tailSize, error))
        return std::nullopt;
    const qsizetype lastRowEnd = tail.lastIndexOf(rowEnd);
    const qsizetype cutRow = lastRowEnd < 0 ? 0 : lastRowEnd + rowEndSize;
    if (QByteArrayView(tail).sliced(cutRow).count('"') % 2 != 0)
        return QByteArray("\"") + rowEnd;
    // A row that stopped after its CR needs only the LF.
    return QByteArray(end[endSize - 1] == rowEnd[0] ? rowEnd + 1 : rowEnd);
}

// A new journal comes into the folder whole: its header written and its permissions set
// before it has its name, so that no other copy ever finds it half made, or closed to it by
// the umask of the user who made it. True also when another copy made it first.
bool createJournal(const QString& folder, QString& error) {
    int number = 0;
    auto file = ReplacingFile::open(pathIn(folder), NameUse::Own, Placing::IfFree, error, number);
    if (!file)
        return false;
    file->addPermissions(SharedFolder::sharedPermissions(folder));
    file->write(QByteArray(utf8Bom) + headerLine());
    return file->commit(error) || file->nameTaken();
}

// Takes the whole file for this copy alone, waiting while another copy writes its row.
bool lockWhole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (::fcntl(fd, F_SETLKW, &whole) != 0) {
        if (errno == EINTR)
            continue;
        // A network disk without a lock service: one write at the end is the best there is.
        return errno == ENOLCK;
    }
    return true;
}

} // namespace

QString pathIn(const QString& folder) {
    return QDir(folder).filePath(fileName);
}

QByteArray headerLine() {
    return line({QStringLiteral("Дата и время"), QStringLiteral("Имя"),
                 QStringLiteral("Файл теста"), QStringLiteral("Вопросов"), QStringLiteral("Баллы"),
                 QStringLiteral("Результат"), QStringLiteral("Текст результата")});
}

QByteArray rowLine(const Row& row) {
    const ResultOutcome& o = row.outcome;
    return line({row.savedAt.toString(Qt::ISODate), asText(row.savedName), asText(o.testFileName),
                 QString::number(o.questionCount), o.score.toText(),
                 o.resultNumber ? QString::number(o.resultNumber) : QString(), asText(row.text)});
}

bool append(const QString& folder, const Row& row, QString& error) {
    // Never through a link or into a pipe: anyone who may write the folder may have put one
    // under the journal's name.
    const QString path = pathIn(folder);
    int opened = -1;
    for (int attempt = 0; opened < 0; ++attempt) {
        int failure = 0;
        opened = SharedFolder::openRegular(path, O_RDWR | O_APPEND, error, failure);
        if (opened < 0 && (failure != ENOENT || attempt > 0 || !createJournal(folder, error)))
            return false;
    }
    const FileDescriptor journal(opened);
    struct stat info {};
    if (!lockWhole(journal.fd())) {
        error = systemErrorReason(errno);
        return false;
    }
    // Under the lock the size is where this row begins: no other copy writes meanwhile.
    if (::fstat(journal.fd(), &info) != 0) {
        error = systemErrorReason(errno);
        return false;
    }
    const qint64 start = info.st_size;
    QByteArray bytes;
    int failure = 0;
    if (start == 0) {
        bytes = QByteArray(utf8Bom) + headerLine();
    } else if (const auto end = rowEndAfterCrash(journal.fd(), start, failure)) {
        bytes = *end;
    } else {
        error = systemErrorReason(failure);
        return false;
    }
    bytes += rowLine(row);
    bool written = writeAll(journal.fd(), bytes, failure);
    // A network disk may refuse the bytes only when they reach it.
    if (written && ::fdatasync(journal.fd()) != 0 && errno != EINVAL) {
        failure = errno;
        written = false;
    }
    if (!written) {
        // What was written of the row goes again: a row is there whole or not at all. Should
        // even that fail, the next row closes what is left, as after a crash.
        if (::ftruncate(journal.fd(), start) != 0) {
            // Nothing more to do here: the next append starts on a fresh line.
        }
        error = systemErrorReason(failure);
    }
    return written;
}

} // namespace orvista::ResultJournal
