// The journal of saved results: its bytes as spreadsheets read them, rows appended by
// several processes at once, a process killed in the middle of a row, and a journal that
// cannot be written beside a Save that succeeds. The writers are this test started again
// as children; the journal is read back with an RFC 4180 reader of the test's own.

#include "support/ansibytes.h"
#include "support/csvreader.h"
#include "support/files.h"
#include "support/modalboxes.h"
#include "support/otherusers.h"
#include "support/scratchmount.h"
#include "support/selfchildren.h"

#include "platform/files/ansitext.h"
#include "platform/files/sequentialfiles.h"
#include "platform/print/windowprinter.h"
#include "results/form5.h"
#include "results/resultfile.h"
#include "results/resultjournal.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvista;
using namespace orvista::testsupport;
using testsupport::Csv;
using testsupport::ModalBoxes;
using testsupport::parseCsv;
using testsupport::SeenBox;

namespace {

const QByteArray bom = utf8Bom;
const QString header =
    QStringLiteral("Дата и время,Имя,Файл теста,Вопросов,Баллы,Результат,Текст результата\r\n");
const QDateTime savedAt(QDate(2024, 3, 5), QTime(9, 7, 30));

// Children: "append <id> <count>" appends rows of copy <id> to the journal of the current
// folder; "hold <bytes>" takes the journal's lock, writes the bytes as the start of a row,
// says "ready" and waits to be killed; "flood" appends rows of a megabyte until killed.

// The row copy `id` appends as its `seq`th: every kind of field, of many lengths.
ResultJournal::Row generatedRow(int id, int seq) {
    ResultJournal::Row row;
    row.savedAt = savedAt;
    row.savedName = QStringLiteral("Копия %1, «%2»").arg(id).arg(seq);
    row.outcome.testFileName = QStringLiteral("тест \"%1\".tst").arg(id);
    row.outcome.questionCount = seq % 50;
    if (seq % 7 != 0)
        row.outcome.score = FieldValue::number((seq - 100) / 4.0);
    row.outcome.resultNumber = seq % 5;
    const QString piece =
        QStringLiteral("итог %1/%2, \"в кавычках\",\nновая строка; ").arg(id).arg(seq);
    for (int length = (seq * 37) % 3000; row.text.size() < length;)
        row.text += piece;
    return row;
}

// A row of a megabyte: writing it takes long enough for a kill to land inside it.
ResultJournal::Row floodRow() {
    ResultJournal::Row row = generatedRow(99, 1);
    row.text = QString(1 << 20, QChar(u'ж'));
    return row;
}

int runChild(const QString& role) {
    QStringList words = role.split(QLatin1Char(' '));
    // "as <user> ...": the rest as that user of the test's group, under the usual umask.
    if (words.value(0) == QLatin1String("as")) {
        if (!becomeUser(uid_t(words.value(1).toUInt()), testGroup, 022))
            return 3;
        words = words.mid(2);
    }
    const QString folder = QDir::currentPath();
    if (words.value(0) == QLatin1String("append")) {
        const int id = words.value(1).toInt();
        const int count = words.value(2).toInt();
        for (int seq = 0; seq < count; ++seq) {
            QString error;
            if (!ResultJournal::append(folder, generatedRow(id, seq), error)) {
                std::fprintf(stderr, "row %d: %s\n", seq, qPrintable(error));
                return 1;
            }
        }
        return 0;
    }
    if (words.value(0) == QLatin1String("hold")) {
        const int fd =
            ::open(QFile::encodeName(ResultJournal::pathIn(folder)).constData(), O_RDWR | O_APPEND);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLKW, &whole) != 0)
            return 1;
        const QByteArray part = QByteArray::fromHex(words.value(1).toLatin1());
        if (::write(fd, part.constData(), size_t(part.size())) != part.size())
            return 1;
        std::puts("ready");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (words.value(0) == QLatin1String("flood")) {
        const ResultJournal::Row row = floodRow();
        for (;;) {
            QString error;
            ResultJournal::append(folder, row, error);
        }
    }
    return 2;
}

// The fields a row must read back as: the values themselves, not their CSV form.
QStringList fieldsOf(const ResultJournal::Row& row) {
    return {row.savedAt.toString(Qt::ISODate),
            row.savedName,
            row.outcome.testFileName,
            QString::number(row.outcome.questionCount),
            row.outcome.score.toText(),
            row.outcome.resultNumber ? QString::number(row.outcome.resultNumber) : QString(),
            row.text};
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// The bytes this process has read from files so far, as the kernel counts them.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A folder made in the test's own for a group of users: the group's, with the mode given.
QString makeShare(const QString& parent, mode_t mode) {
    const QString share = QDir(parent).filePath(QStringLiteral("share"));
    const QByteArray native = QFile::encodeName(share);
    // Others pass through the test's folder to reach it.
    if (!QDir().mkdir(share) || ::chmod(QFile::encodeName(parent).constData(), 0755) != 0 ||
        ::chown(native.constData(), 0, testGroup) != 0 || ::chmod(native.constData(), mode) != 0)
        return QString();
    return share;
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsAsSpreadsheetsReadThem_data();
    void rowsAsSpreadsheetsReadThem();
    void headerOnceWhenNewOrEmpty();
    void severalCopiesAtOnce();
    void killedInTheMiddleOfARow_data();
    void killedInTheMiddleOfARow();
    void killedWhileAppending();
    void journalThatCannotBeWritten_data();
    void journalThatCannotBeWritten();
    void sharedFolderPermissions_data();
    void sharedFolderPermissions();
    void usersOfOneShareUnderTheUsualUmask();
    void hugeJournalReadOnlyAtItsEnd();

private:
    QString journal() const { return ResultJournal::pathIn(folder_->path()); }

    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
    // Working in the test's folder, or the one given.
    SelfChildren children_;
};

void TestJournal::initTestCase() {
    QApplication::setApplicationDisplayName(QStringLiteral("Orvista"));
}

void TestJournal::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    previousFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_->path()));
}

void TestJournal::cleanup() {
    // Its children never read their input: what is left of them after a failed case is killed.
    children_.killAll();
    QDir::setCurrent(previousFolder_);
    folder_.reset();
}

void TestJournal::rowsAsSpreadsheetsReadThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("test");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("score"); // "-": empty, as with no option chosen
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line"); // the row after the date field, UTF-8

    const auto row = [](const char* title, const QString& name, const QString& test, int questions,
                        const char* score, int result, const QString& text, const QString& line) {
        QTest::newRow(title) << name << test << questions << QString::fromUtf8(score) << result
                             << text << line.toUtf8();
    };
    row("plain", "Иванов", "стресс.tst", 10, "12", 2, "Вы спокойны.",
        ",Иванов,стресс.tst,10,12,2,Вы спокойны.\r\n");
    row("no option chosen: no score", "Иванов", "a.tst", 2, "-", 1, "Итог 1",
        ",Иванов,a.tst,2,,1,Итог 1\r\n");
    row("a total between bands: no result number", "Иванов", "a.tst", 2, "12", 0,
        "Теперь можно нажать Ответ", ",Иванов,a.tst,2,12,,Теперь можно нажать Ответ\r\n");
    row("a fraction and a negative total", "Иванов", "a.tst", 3, "-2.5", 1, "x",
        ",Иванов,a.tst,3,-2.5,1,x\r\n");
    row("commas and quotes are quoted", "Петров, Пётр", "тест \"новый\".tst", 1, "0", 4,
        "да, \"нет\"",
        ",\"Петров, Пётр\",\"тест \"\"новый\"\".tst\",1,0,4,\"да, \"\"нет\"\"\"\r\n");
    row("line breaks inside the text: LF alone", "Иванов", "a.tst", 1, "1", 1,
        "строка 1\r\nстрока 2\rстрока 3\nконец",
        ",Иванов,a.tst,1,1,1,\"строка 1\nстрока 2\nстрока 3\nконец\"\r\n");
    row("an empty text", "Иванов", "a.tst", 1, "1", 1, "", ",Иванов,a.tst,1,1,1,\r\n");
    // The texts come from names typed and test files from anywhere; the numbers stay numbers.
    row("texts a spreadsheet would take for formulas", "=1+1", "@a.tst", 2, "-3", 1,
        "=HYPERLINK(\"http://example.org\")",
        ",'=1+1,'@a.tst,2,-3,1,\"'=HYPERLINK(\"\"http://example.org\"\")\"\r\n");
    row("a text that starts with a minus", "Иванов", "a.tst", 1, "1", 1, "-1+2 балла",
        ",Иванов,a.tst,1,1,1,'-1+2 балла\r\n");
    row("a semicolon, which some spreadsheets split at", "Иванов; Сидоров", "a.tst", 1, "1", 1,
        "а; б", ",\"Иванов; Сидоров\",a.tst,1,1,1,\"а; б\"\r\n");
    row("a tab, which a spreadsheet's text import splits at", "Иванов", "a.tst", 1, "1", 1,
        "баллы:\t12", ",Иванов,a.tst,1,1,1,\"баллы:\t12\"\r\n");
}

void TestJournal::rowsAsSpreadsheetsReadThem() {
    QFETCH(QString, name);
    QFETCH(QString, test);
    QFETCH(int, questions);
    QFETCH(QString, score);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(QByteArray, line);

    ResultJournal::Row row{savedAt, name, {test, questions, {}, result}, text};
    if (score != QLatin1String("-"))
        row.outcome.score = FieldValue::number(score.toDouble());
    QString error;
    QVERIFY2(ResultJournal::append(folder_->path(), row, error), qPrintable(error));
    QCOMPARE(contentOf(journal()), bom + header.toUtf8() + "2024-03-05T09:07:30" + line);
}

void TestJournal::headerOnceWhenNewOrEmpty() {
    testsupport::writeFile(journal(), {}); // there, but empty
    const ResultJournal::Row first = generatedRow(1, 1);
    const ResultJournal::Row second = generatedRow(1, 2);
    QString error;
    QVERIFY2(ResultJournal::append(folder_->path(), first, error), qPrintable(error));
    const QByteArray afterFirst = contentOf(journal());
    QVERIFY2(ResultJournal::append(folder_->path(), second, error), qPrintable(error));
    const QByteArray afterSecond = contentOf(journal());
    QVERIFY(afterSecond.startsWith(afterFirst)); // earlier rows are never rewritten
    const Csv csv = parseCsv(afterSecond);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.rows.size(), 3);
    QCOMPARE(csv.rows.at(0).join(QLatin1Char(',')) + QStringLiteral("\r\n"), header);
    QCOMPARE(csv.rows.at(1), fieldsOf(first));
    QCOMPARE(csv.rows.at(2), fieldsOf(second));
}

void TestJournal::severalCopiesAtOnce() {
    constexpr int copies = 8;
    constexpr int rowsEach = 200;
    QList<QProcess*> started;
    for (int id = 0; id < copies; ++id) {
        QProcess* child = children_.start(QStringLiteral("append %1 %2").arg(id).arg(rowsEach));
        QVERIFY(child);
        started << child;
    }
    for (QProcess* child : started) {
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }

    const Csv csv = parseCsv(contentOf(journal()));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.rows.size(), 1 + copies * rowsEach);
    QCOMPARE(csv.rows.first().join(QLatin1Char(',')) + QStringLiteral("\r\n"), header);
    // Every row whole, each copy's rows all there and in the order it wrote them.
    QList<int> next(copies, 0);
    for (qsizetype i = 1; i < csv.rows.size(); ++i) {
        const QRegularExpressionMatch copy =
            QRegularExpression(QStringLiteral("^Копия (\\d+), «(\\d+)»$"))
                .match(csv.rows.at(i).value(1));
        QVERIFY2(copy.hasMatch(), qPrintable(csv.rows.at(i).join(QLatin1Char('|')).left(200)));
        const int id = copy.captured(1).toInt();
        QVERIFY(id >= 0 && id < copies);
        QCOMPARE(copy.captured(2).toInt(), next[id]);
        QCOMPARE(csv.rows.at(i), fieldsOf(generatedRow(id, next[id])));
        ++next[id];
    }
}

void TestJournal::killedInTheMiddleOfARow_data() {
    QTest::addColumn<QByteArray>("part"); // what the killed copy had written of its row

    QTest::newRow("cut inside a quoted text") << QByteArray("2024-03-05T09:07:30,Сидоров,a.tst,"
                                                            "2,12,2,\"начало, \"\"итога\"\"\nи ");
    QTest::newRow("cut between fields") << QByteArray("2024-03-05T09:07:30,Сидоров,a.t");
    QTest::newRow("cut after a closing quote") << QByteArray("2024-03-05T09:07:30,\"Сидоров\"");
    QTest::newRow("cut between CR and LF") << QByteArray("2024-03-05T09:07:30,Сидоров,a.tst,2,12,"
                                                         "2,итог\r");
}

void TestJournal::killedInTheMiddleOfARow() {
    QFETCH(QByteArray, part);

    QString error;
    for (int seq = 0; seq < 2; ++seq)
        QVERIFY2(ResultJournal::append(folder_->path(), generatedRow(1, seq), error),
                 qPrintable(error));
    const QByteArray before = contentOf(journal());

    QProcess* killed = children_.start(QStringLiteral("hold ") + QString::fromLatin1(part.toHex()));
    QVERIFY(killed);
    QCOMPARE(firstLineOf(*killed), QByteArray("ready"));
    // The next copy's row waits for the lock the killed one holds...
    QProcess* next = children_.start(QStringLiteral("append 2 1"));
    QVERIFY(next);
    QVERIFY(!next->waitForFinished(300));
    // ... and is written, whole, once the holder dies.
    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    QVERIFY(killed->waitForFinished());
    QVERIFY(next->waitForFinished(10000));
    QCOMPARE(next->exitCode(), 0);

    const QByteArray after = contentOf(journal());
    QVERIFY(after.startsWith(before + part)); // nothing earlier rewritten
    const Csv csv = parseCsv(after);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.rows.size(), 1 + 2 + 2); // header, two rows, the broken one, the next one
    QCOMPARE(csv.rows.at(1), fieldsOf(generatedRow(1, 0)));
    QCOMPARE(csv.rows.at(2), fieldsOf(generatedRow(1, 1)));
    QCOMPARE(csv.rows.last(), fieldsOf(generatedRow(2, 0)));
}

void TestJournal::killedWhileAppending() {
    // The copy is killed while the journal's size stands between two of its rows (all of
    // one length), so most often in the middle of writing one.
    const qint64 first = qint64(sizeof utf8Bom - 1) + ResultJournal::headerLine().size();
    const qint64 rowSize = ResultJournal::rowLine(floodRow()).size();
    QProcess* flood = children_.start(QStringLiteral("flood"));
    QVERIFY(flood);
    const QByteArray path = QFile::encodeName(journal());
    QDeadlineTimer deadline(20000);
    for (struct stat info{}; !deadline.hasExpired();) {
        if (::stat(path.constData(), &info) == 0 && info.st_size > first + 2 * rowSize &&
            (info.st_size - first) % rowSize != 0)
            break;
    }
    ::kill(static_cast<pid_t>(flood->processId()), SIGKILL);
    QVERIFY(flood->waitForFinished());
    const QByteArray before = contentOf(journal());

    const ResultJournal::Row last = generatedRow(3, 3);
    QString error;
    QVERIFY2(ResultJournal::append(folder_->path(), last, error), qPrintable(error));
    const QByteArray after = contentOf(journal());
    QVERIFY(after.startsWith(before));
    const Csv csv = parseCsv(after);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QVERIFY(csv.rows.size() >= 4);
    QCOMPARE(csv.rows.last(), fieldsOf(last));
    // Whole rows of the killed copy, but for the last, which the kill may have broken.
    const QString flooded = floodRow().text;
    for (qsizetype i = 1; i + 2 < csv.rows.size(); ++i) {
        QCOMPARE(csv.rows.at(i).size(), 7);
        QVERIFY(csv.rows.at(i).at(6) == flooded);
    }
}

void TestJournal::journalThatCannotBeWritten_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder named like the journal") << "folder"
                                                     << "это папка";
    QTest::newRow("a pipe named like the journal, which would wait for ever") << "pipe"
                                                                              << "не обычный файл";
    QTest::newRow("a journal past the file-size limit") << "size limit"
                                                        << "превышает допустимый размер";
    QTest::newRow("a full disk, the row cut short and taken back") << "full disk"
                                                                   << "нет места на диске";
    // Planted by another user of the folder, with a result text that runs in a shell.
    QTest::newRow("a link to the user's own file") << "link"
                                                   << "это ссылка";
    QTest::newRow("a dangling link into the user's home") << "dangling link"
                                                          << "это ссылка";
}

void TestJournal::journalThatCannotBeWritten() {
    QFETCH(QString, trouble);
    QFETCH(QString, reason);

    QString folder = folder_->path();
    std::unique_ptr<testsupport::ScratchMount> disk;
    QString text = QStringLiteral("Итог: вы спокойны.");
    if (trouble == QLatin1String("full disk")) {
        disk = std::make_unique<testsupport::ScratchMount>(256 * 1024);
        ORVISTA_REQUIRE_MOUNT(*disk);
        folder = disk->path();
    }
    const QString path = ResultJournal::pathIn(folder);
    const QByteArray earlier =
        bom + header.toUtf8() + "2024-03-05T09:07:30,Петров,a.tst,2,,1,x\r\n";
    QTemporaryDir home;
    const QString shellFile = home.filePath(QStringLiteral(".bashrc"));
    const QByteArray shellBytes = "alias ll='ls -l'\n";
    if (trouble.endsWith(QLatin1String("link"))) {
        ORVISTA_REQUIRE_ROOT();
        if (trouble == QLatin1String("link"))
            testsupport::writeFile(shellFile, shellBytes);
        QVERIFY(QFile::link(shellFile, path));
        QVERIFY(testsupport::giveToNobody(path));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        text = QStringLiteral("Итог $(id>~/pwned)");
    } else if (trouble == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (trouble == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (trouble == QLatin1String("size limit")) {
        testsupport::writeFile(path, earlier + QByteArray(8192, 'x') + "\r\n");
    } else if (trouble == QLatin1String("full disk")) {
        // The journal's last page part full; what is free after the result takes the rest of
        // that page and no more: the row is written in part, then the disk is full.
        QByteArray bytes = earlier;
        bytes += QByteArray(10 * 4096 + 100 - bytes.size() - 2, 'x') + "\r\n";
        testsupport::writeFile(path, bytes);
        text = QString(6000, QLatin1Char('t'));
        QVERIFY(disk->leaveFree(2 * 4096));
    }
    const QByteArray journalBefore = QFileInfo(path).isFile() ? contentOf(path) : QByteArray();

    SequentialFiles files;
    WindowPrinter printer;
    Form5 form(files, printer);
    QGuiApplication::clipboard()->setText(text);
    form.show();
    const QString name = QDir(folder).filePath(QStringLiteral("Иванов"));
    QList<SeenBox> seen;
    {
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        if (trouble == QLatin1String("size limit")) {
            rlimit small = previous;
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ModalBoxes script({ModalBoxes::type(name), ModalBoxes::accept()});
        QTest::mouseClick(form.Command3, Qt::LeftButton);
        seen = script.seen();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
    }

    // The result is saved all the same, and the message says so, and why the row is missing.
    QCOMPARE(contentOf(name), testsupport::ansi(text + QStringLiteral("\r\n")));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(1).icon, QMessageBox::Warning);
    const QString message = seen.at(1).text;
    QVERIFY2(message.startsWith(QStringLiteral("Результат сохранён в файл «")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("но в журнал «journal.csv» не записан: ")) &&
                 message.contains(reason),
             qPrintable(message));
    if (!journalBefore.isEmpty())
        QCOMPARE(contentOf(path), journalBefore);
    if (trouble.endsWith(QLatin1String("link"))) {
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(contentOf(shellFile), trouble == QLatin1String("link") ? shellBytes : "<absent>");
    }
}

void TestJournal::sharedFolderPermissions_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("journalMode");

    QTest::newRow("a folder of the user's own") << 0755 << 0644;
    QTest::newRow("a group's setgid share") << 02775 << 0664;
    QTest::newRow("a group's share without setgid") << 0770 << 0664;
    QTest::newRow("a folder open to all") << 0777 << 0666;
}

void TestJournal::sharedFolderPermissions() {
    QFETCH(int, folderMode);
    QFETCH(int, journalMode);
    ORVISTA_REQUIRE_ROOT();
    const QString share = makeShare(folder_->path(), mode_t(folderMode));
    QVERIFY(!share.isEmpty());

    const mode_t previous = ::umask(022);
    SequentialFiles files;
    QString error;
    const auto saved = ResultFile::save(files, QDir(share).filePath(QStringLiteral("Иванов")),
                                        QStringLiteral("итог"), Placing::IfFree, error);
    const bool appended = ResultJournal::append(share, generatedRow(1, 1), error);
    ::umask(previous);
    QCOMPARE(saved, ResultFile::SaveOutcome::Saved);
    QVERIFY2(appended, qPrintable(error));

    struct stat journalInfo {};
    struct stat resultInfo {};
    QCOMPARE(::stat(QFile::encodeName(ResultJournal::pathIn(share)).constData(), &journalInfo), 0);
    QCOMPARE(::stat(QFile::encodeName(QDir(share).filePath(QStringLiteral("Иванов"))).constData(),
                    &resultInfo),
             0);
    QCOMPARE(int(journalInfo.st_mode & 07777), journalMode);
    // The folder's setgid bit gives the journal the group; a result keeps to the umask.
    QCOMPARE(journalInfo.st_gid, (folderMode & 02000) ? testGroup : gid_t(0));
    QCOMPARE(int(resultInfo.st_mode & 07777), 0644);
}

void TestJournal::usersOfOneShareUnderTheUsualUmask() {
    ORVISTA_REQUIRE_ROOT();
    const QString share = makeShare(folder_->path(), 02775);
    QVERIFY(!share.isEmpty());
    constexpr int users = 4;
    constexpr int rowsEach = 50;
    QList<QProcess*> started;
    for (int id = 0; id < users; ++id) {
        QProcess* child = children_.start(QStringLiteral("as %1 append %2 %3")
                                              .arg(firstTestUser + uid_t(id))
                                              .arg(id)
                                              .arg(rowsEach),
                                          share);
        QVERIFY(child);
        started << child;
    }
    for (QProcess* child : started) {
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitCode(), 0);
    }
    const Csv csv = parseCsv(contentOf(ResultJournal::pathIn(share)));
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));
    QCOMPARE(csv.rows.size(), 1 + users * rowsEach);
}

void TestJournal::hugeJournalReadOnlyAtItsEnd() {
    // 20 GB that take no room on the disk (a sparse file), and no line end at its end.
    constexpr qint64 hugeSize = 20ll * 1024 * 1024 * 1024;
    constexpr qint64 mostRead = 4 * 1024 * 1024;
    testsupport::writeFile(journal(), bom + header.toUtf8());
    QVERIFY(::truncate(QFile::encodeName(journal()).constData(), hugeSize) == 0);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(journal()).constData(), &info), 0);
    if (qint64(info.st_blocks) * 512 > mostRead)
        QSKIP("this disk makes no sparse files");

    const ResultJournal::Row row = generatedRow(1, 1);
    const qint64 readBefore = bytesReadSoFar();
    QString error;
    QVERIFY2(ResultJournal::append(folder_->path(), row, error), qPrintable(error));
    const qint64 read = bytesReadSoFar() - readBefore;
    QVERIFY2(readBefore >= 0 && read < mostRead, qPrintable(QString::number(read)));

    // The row stands on a line of its own after the zeros.
    const QByteArray added = QByteArray("\r\n") + ResultJournal::rowLine(row);
    QFile file(journal());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), hugeSize + added.size());
    QVERIFY(file.seek(hugeSize - 1));
    QCOMPARE(file.readAll(), QByteArray(1, '\0') + added);
}

int main(int argc, char* argv[]) {
    return testOrChild<QApplication, TestJournal>(argc, argv, runChild);
}

#include "tst_journal.moc"
