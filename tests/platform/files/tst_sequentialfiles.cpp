// Numbered sequential files: opening and its failures, numbers, and writing lines safely.

#include "platform/files/sequentialfiles.h"
#include "support/descriptors.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/mountnamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

// Runs SequentialFiles against real files, folders, pipes and a device, and judges it by the
// status or bool each call returns and by the bytes then found on disk. An output is opened under
// a number, takes lines, and gets its final verdict from close(), so the tests check the disk
// after the close and, for a rewrite, before it too. Bytes are compared raw, line ends included,
// and a file that cannot be read compares as a fixed marker text, which lets a table row expect
// that no file exists.
QByteArray contentOf(const QString& path) {
    return readFile(path).value_or("<absent>");
}

} // namespace

class TestSequentialFiles : public QObject {
    Q_OBJECT

private slots:
    void openInputFailures_data();
    void openInputFailures();
    void openOutputFailures_data();
    void openOutputFailures();
    void numbers();
    void printLine_data();
    void printLine();
    void failedRewriteKeepsOldFile_data();
    void failedRewriteKeepsOldFile();
    void printLineNeedsAnOutput();
    void deviceOutput();
    void placedOnlyIfFree_data();
    void placedOnlyIfFree();

private:
    // Shared by the tests and rows that don't make a folder of their own, and kept as long as the
    // test object, so a file left by one is still there for the next.
    QTemporaryDir dir_;
};

// Statuses travel as int, so QTest needs no metatype for the enum.
void TestSequentialFiles::openInputFailures_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("status");

    QTest::newRow("missing") << "missing" << 1 << int(OpenStatus::NotFound);
    QTest::newRow("missing folder") << "missing folder" << 1 << int(OpenStatus::NotFound);
    QTest::newRow("directory named x.tst") << "directory" << 1 << int(OpenStatus::IsDirectory);
    // Opening a pipe for reading normally waits for a writer, and here none ever comes, so a plain
    // open would hang the test.
    QTest::newRow("pipe, which would block") << "fifo" << 1 << int(OpenStatus::Failed);
    QTest::newRow("unreadable") << "unreadable" << 1 << int(OpenStatus::NoPermission);
    QTest::newRow("number open already") << "file" << 3 << int(OpenStatus::AlreadyOpen);
    // The "file" setup creates a readable x.tst, so in this row and the next the number alone is
    // what gets refused.
    QTest::newRow("number 0") << "file" << 0 << int(OpenStatus::BadNumber);
    QTest::newRow("number 512") << "file" << 512 << int(OpenStatus::BadNumber);
}

void TestSequentialFiles::openInputFailures() {
    QFETCH(QString, setup);
    QFETCH(int, number);
    QFETCH(int, status);

    // A folder for each row, because x.tst is by turns a file, a directory, a pipe and nothing at
    // all.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("x.tst"));
    SequentialFiles files;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("other.tst")), "1,2\r\n"));
    // Number 3 is taken before the open under test: it gives the "open already" row its conflict
    // and shows in the other rows that a failure does not disturb a neighbour.
    QCOMPARE(files.openInput(3, dir.filePath(QStringLiteral("other.tst"))), OpenStatus::Ok);

    if (setup == "file") {
        QVERIFY(writeFile(path, "1\r\n"));
    } else if (setup == "missing folder") {
        path = dir.filePath(QStringLiteral("no/x.tst"));
    } else if (setup == "directory") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.tst")));
    } else if (setup == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (setup == "unreadable") {
        // Root ignores permission bits, so the open would succeed and the expected NoPermission
        // would never come.
        if (::geteuid() == 0)
            QSKIP("running as root, which reads a file of mode 000 all the same");
        QVERIFY(writeFile(path, "1\r\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }

    QCOMPARE(int(files.openInput(number, path)), status);
    QVERIFY(!files.errorString().isEmpty());
    // A failed open leaves the number free and the other file untouched.
    if (status != int(OpenStatus::AlreadyOpen))
        QCOMPARE(files.isOpen(number), false);
    QVERIFY(files.isOpen(3));
    // other.tst still has its one line to read, so the failed open neither closed it nor moved its
    // position.
    QVERIFY(!files.atEnd(3));
}

void TestSequentialFiles::openOutputFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");

    QTest::newRow("missing folder") << "no/such/file" << int(OpenStatus::NotFound);
    QTest::newRow("directory") << "." << int(OpenStatus::IsDirectory);
    QTest::newRow("empty name") << "" << int(OpenStatus::NotFound);
}

void TestSequentialFiles::openOutputFailures() {
    QFETCH(QString, name);
    QFETCH(int, status);

    SequentialFiles files;
    // The empty name is passed as it is: dir_.filePath() of an empty name gives the folder itself,
    // and the row would then repeat the directory case.
    const QString path = name.isEmpty() ? QString() : dir_.filePath(name);
    QCOMPARE(int(files.openOutput(8, path)), status);
    QVERIFY(!files.errorString().isEmpty());
    QVERIFY(!files.isOpen(8));
}

void TestSequentialFiles::numbers() {
    const QString path = dir_.filePath(QStringLiteral("n.tst"));
    QVERIFY(writeFile(path, "1\r\n"));
    SequentialFiles files;
    QCOMPARE(files.freeFile(), 1);
    // One path may be open for input under several numbers at once. The gap left at 3 is what
    // freeFile() has to find.
    for (const int n : {1, 2, 4})
        QCOMPARE(files.openInput(n, path), OpenStatus::Ok);
    QCOMPARE(files.freeFile(), 3);
    QVERIFY(files.close(2));
    // The lowest free number wins: 2 and 3 are both free now, and 2 is returned.
    QCOMPARE(files.freeFile(), 2);
    QVERIFY(!files.close(2)); // closing a number that is not open does nothing

    files.closeAll();
    for (const int n : {1, 2, 4})
        QVERIFY(!files.isOpen(n));
    // A number that is not open counts as being at its end, so a loop that reads until atEnd()
    // stops instead of spinning.
    QVERIFY(files.atEnd(1));
    QCOMPARE(files.openInput(1, path), OpenStatus::Ok);

    // Filling the whole range keeps a file open under each number at once, which a low descriptor
    // limit of the process would cut short.
    if (!allowOpenFiles(600))
        QSKIP("fewer than 600 file descriptors allowed");
    // Number 1 is open again from the step above and is passed over, since a second open would
    // give AlreadyOpen.
    for (int n = SequentialFiles::lowestNumber; n <= SequentialFiles::highestNumber; ++n)
        if (!files.isOpen(n))
            QCOMPARE(files.openInput(n, path, EncodingDetection::Lazy), OpenStatus::Ok);
    // 0 is not a valid number, so it can stand for "none free".
    QCOMPARE(files.freeFile(), 0);
}

void TestSequentialFiles::printLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("orUtf8");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("bytes");

    const QString cyrillic = QStringLiteral("Ответ");
    const QString mixed = QStringLiteral("Ответ ✓");
    // One byte for each letter: О is CE, т is F2, в is E2, е is E5, т is F2, and then CR LF.
    QTest::newRow("windows-1251") << cyrillic << false << true
                                  << QByteArray("\xce\xf2\xe2\xe5\xf2\r\n");
    // Allowing UTF-8 does not mean using it: text that fits the code page comes out as the same
    // bytes as in the row above.
    QTest::newRow("windows-1251 when it can")
        << cyrillic << true << true << QByteArray("\xce\xf2\xe2\xe5\xf2\r\n");
    QTest::newRow("empty line") << QString() << false << true << QByteArray("\r\n");
    QTest::newRow("line ends inside kept")
        << QStringLiteral("a\r\nb") << false << true << QByteArray("a\r\nb\r\n");
    QTest::newRow("unencodable refused") << mixed << false << false << QByteArray("<absent>");
    // The whole line turns to UTF-8, its Cyrillic letters too, not just the character the code
    // page lacks.
    QTest::newRow("unencodable as utf-8") << mixed << true << true << mixed.toUtf8() + "\r\n";
}

void TestSequentialFiles::printLine() {
    QFETCH(QString, text);
    QFETCH(bool, orUtf8);
    QFETCH(bool, written);
    QFETCH(QByteArray, bytes);

    const QString path = dir_.filePath(QStringLiteral("line.txt"));
    // The rows share one path, so the file of the row before has to go, or the refused line would
    // find old bytes instead of no file.
    QFile::remove(path);
    SequentialFiles files;
    QCOMPARE(files.openOutput(8, path), OpenStatus::Ok);
    const auto encoding =
        orUtf8 ? SequentialFiles::LineEncoding::AnsiOrUtf8 : SequentialFiles::LineEncoding::Ansi;
    QCOMPARE(files.printLine(8, text, encoding), written);
    // A refused line also makes the close fail, and nothing appears under the name.
    QCOMPARE(files.close(8), written);
    QCOMPARE(contentOf(path), bytes);
}

void TestSequentialFiles::failedRewriteKeepsOldFile_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("line not in the code page") << "unencodable";
    QTest::newRow("file size limit, as on a full disk") << "size limit";
}

// Output goes to a copy that replaces the file only when everything was written.
void TestSequentialFiles::failedRewriteKeepsOldFile() {
    QFETCH(QString, failure);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result"));
    QVERIFY(writeFile(path, "old result\r\n"));
    SequentialFiles files;
    QCOMPARE(files.openOutput(8, path), OpenStatus::Ok);
    QVERIFY(files.printLine(8, QStringLiteral("first line")));
    // A line has been accepted, yet the name still shows the old bytes: new ones become visible
    // only through a successful close.
    QCOMPARE(contentOf(path), QByteArray("old result\r\n"));

    bool closed = true;
    if (failure == "unencodable") {
        // One refused line spoils the whole output. The third line is accepted after it, but the
        // close still fails, so a file with a line missing from its middle never replaces the old
        // one.
        QVERIFY(!files.printLine(8, QStringLiteral("✓ not in the code page")));
        QVERIFY(files.printLine(8, QStringLiteral("third line")));
        closed = files.close(8);
    } else {
        // The lines stay in the file's buffer until the close, which is where writing them
        // has to fail.
        FullDisk full(1024);
        QVERIFY(full.isActive());
        // 4096 characters are well over the limit of 1024 bytes. The result is not checked,
        // because the line may only have reached the buffer; the close has to report the failure.
        files.printLine(8, QString(4096, QLatin1Char('x')));
        closed = files.close(8);
    }
    QVERIFY(!closed);
    QVERIFY(!files.errorString().isEmpty());
    QCOMPARE(contentOf(path), QByteArray("old result\r\n"));
    // The unfinished copy must be gone as well. Hidden files are listed so that a copy with a
    // leading dot would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"result"});

    // An output never closed by hand is put in place when every file is closed.
    QCOMPARE(files.openOutput(8, path), OpenStatus::Ok);
    QVERIFY(files.printLine(8, QStringLiteral("new result")));
    files.closeAll();
    QCOMPARE(contentOf(path), QByteArray("new result\r\n"));
}

// printLine() fails both for a number that is not open and for one open for input, and in the
// second case the input file keeps its bytes.
void TestSequentialFiles::printLineNeedsAnOutput() {
    const QString path = dir_.filePath(QStringLiteral("input.txt"));
    QVERIFY(writeFile(path, "x\r\n"));
    SequentialFiles files;
    QVERIFY(!files.printLine(8, QStringLiteral("not open")));
    QCOMPARE(files.openInput(9, path), OpenStatus::Ok);
    QVERIFY(!files.printLine(9, QStringLiteral("open for input")));
    QCOMPARE(contentOf(path), QByteArray("x\r\n"));
}

// /dev/full can be opened but fails each write for lack of space, so the error may surface only
// when the buffer is flushed. That is why the result of printLine() is not checked and that of
// close() is.
void TestSequentialFiles::deviceOutput() {
    const QString full = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(full))
        QSKIP("no /dev/full here");
    SequentialFiles files;
    QCOMPARE(files.openOutput(8, full), OpenStatus::Ok);
    files.printLine(8, QStringLiteral("no room"));
    QVERIFY(!files.close(8));
    QVERIFY(!files.errorString().isEmpty());
    // Written in place, never replaced by a rename: the device is still there.
    QVERIFY(QFileInfo(full).exists());
    // A rename over the name would have left a regular file here.
    QVERIFY(!QFileInfo(full).isFile());

    // A pipe nobody reads is refused at once instead of blocking the open for good.
    const QString pipe = dir_.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(files.openOutput(8, pipe) != OpenStatus::Ok);
    QVERIFY(!files.isOpen(8));
    QVERIFY(!files.errorString().isEmpty());
}

void TestSequentialFiles::placedOnlyIfFree_data() {
    QTest::addColumn<QString>("meanwhile"); // what takes the name while the file is written
    QTest::addColumn<bool>("nameless");     // the bytes go to a file without a name

    QTest::newRow("nothing: the name is still free") << "nothing" << true;
    QTest::newRow("another copy's file") << "file" << true;
    QTest::newRow("a dangling link") << "link" << true;
    // Where no file without a name can be linked (no /proc), a temporary has a name.
    QTest::newRow("a named temporary, the name still free") << "nothing" << false;
    QTest::newRow("a named temporary, another copy's file") << "file" << false;
}

// The name is free when the output is opened and gets taken before the close, so the clash can be
// noticed only when the finished file is put in place.
void TestSequentialFiles::placedOnlyIfFree() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, nameless);
    PrivateMounts mounts;
    // Hiding /proc has to stay within this process, hence the private mount namespace before the
    // shadow mount.
    if (!nameless) {
        ORVISTA_IN_PRIVATE_MOUNT_NAMESPACE();
        QVERIFY2(mounts.shadow(QStringLiteral("/proc")), qPrintable(mounts.error()));
    }

    QTemporaryDir dir;
    // The link points into a second folder, so a file created through it could not be mistaken for
    // one left beside the name.
    QTemporaryDir elsewhere;
    const QString name = dir.filePath(QStringLiteral("Иванов"));
    const QString linkTarget = elsewhere.filePath(QStringLiteral("profile"));
    SequentialFiles files;
    QCOMPARE(files.openOutput(8, name, NameUse::Given, Placing::IfFree), OpenStatus::Ok);
    QVERIFY(files.printLine(8, QStringLiteral("мой итог")));
    if (meanwhile == QLatin1String("file"))
        QVERIFY(writeFile(name, "итог другой копии\r\n"));
    else if (meanwhile == QLatin1String("link"))
        QVERIFY(QFile::link(linkTarget, name));

    const bool placed = files.close(8);
    QCOMPARE(placed, meanwhile == QLatin1String("nothing"));
    // nameTaken() tells this failure from others, such as a full disk, so a caller can know that
    // another name may help.
    QCOMPARE(files.nameTaken(), !placed);
    if (meanwhile == QLatin1String("file"))
        QCOMPARE(contentOf(name), QByteArray("итог другой копии\r\n"));
    // Writing through the dangling link would have created its target.
    QVERIFY(!QFile::exists(linkTarget));
    // Whatever landed, nothing else is left behind (a dangling link counts as a system entry).
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Иванов")});
}

QTEST_GUILESS_MAIN(TestSequentialFiles)
#include "tst_sequentialfiles.moc"
