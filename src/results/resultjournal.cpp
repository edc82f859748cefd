#include "results/resultjournal.h"

#include "platform/files/ansitext.h"
#include "platform/files/filedescriptor.h"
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

constexpr qint64 readChunk = 64 * 1024;

// One line break inside a field is LF alone, so that CR LF only ever ends a row: a row cut
// short by a crash is then told by the file not ending in CR LF.
QString field(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A semicolon is quoted too: spreadsheets set to a Russian locale split at it.
    static const QString special = QStringLiteral("\",\n;");
    bool quote = false;
    for (const QChar c : special)
        quote = quote || value.contains(c);
    if (!quote)
        return value;
    value.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// A text that a spreadsheet would take for a formula when it comes first in a cell ("=",
// "+", "-", "@", a tab or a line break) gets an apostrophe before it, which spreadsheets read
// as "this is text". A test file from anywhere may carry a result text such as
// =HYPERLINK(...), and opening the journal must never run it.
QString asText(QString value) {
    static const QString formulaStart = QStringLiteral("=+-@\t\r\n");
    if (!value.isEmpty() && formulaStart.contains(value.front()))
        value.prepend(QLatin1Char('\''));
    return value;
}

QByteArray line(const QStringList& fields) {
    QStringList written;
    for (const QString& value : fields)
        written << field(value);
    return written.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

// Closes a row that a copy which died while writing it left without its end: the quote it
// left open, if any, then the row's end. Whether a quote is open is told by the number of
// quotes in the whole file, as every field is balanced but the one cut short.
std::optional<QByteArray> rowEndAfterCrash(int fd, qint64 size, int& error) {
    char tail[2] = {0, 0};
    const qint64 tailSize = std::min<qint64>(size, 2);
    if (::pread(fd, tail, size_t(tailSize), size - tailSize) != tailSize) {
        error = errno ? errno : EIO;
        return std::nullopt;
    }
    if (tailSize == 2 && tail[0] == '\r' && tail[1] == '\n')
        return QByteArray();
    qint64 quotes = 0;
    QByteArray chunk(readChunk, Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(fd, chunk.data(), size_t(std::min(readChunk, size - at)), at);
        if (got <= 0) {
            error = got < 0 ? errno : EIO;
            return std::nullopt;
        }
        quotes += QByteArrayView(chunk.constData(), got).count('"');
        at += got;
    }
    if (quotes % 2 != 0)
        return QByteArray("\"\r\n");
    return QByteArray(tail[tailSize - 1] == '\r' ? "\n" : "\r\n");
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
    // Not blocking: a pipe of that name would wait for a reader for ever.
    const FileDescriptor journal(::open(QFile::encodeName(pathIn(folder)).constData(),
                                        O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                                        0666));
    if (journal.fd() < 0) {
        error = systemErrorReason(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(journal.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = QStringLiteral("это не обычный файл");
        return false;
    }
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
