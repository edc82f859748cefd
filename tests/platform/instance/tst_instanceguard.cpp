// The single-copy lock with real processes: this test started again as a child holds a
// guard of its own, in lock folders of the test's own. Read-only folders are real read-only
// file systems (see support/scratchmount.h).

#include "platform/instance/instanceguard.h"
#include "support/scrambledbytes.h"
#include "support/scratchmount.h"
#include "support/selfchildren.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvista;
using testsupport::firstLineOf;

namespace {

// A child takes a guard, says "refused lockpath" on a line and holds the guard until its
// input closes.
int runChild(const QString&) {
    // The guard is taken before the line is printed, so once the parent has read the line the lock
    // is already held or refused. It lives until the return, which keeps the lock for as long as
    // the parent leaves the input open.
    const InstanceGuard guard;
    std::printf("%d %s\n", guard.anotherCopyRunning() ? 1 : 0, qPrintable(guard.lockPath()));
    // Output into a pipe is buffered in blocks; without the flush the line would stay here while
    // the parent waits for it.
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// The seed is fixed, so each run writes the same garbage and a failure can be repeated.
QByteArray scrambled(int size) {
    QByteArray bytes = testsupport::scrambledBytes(size, 0x9e3779b9u);
    bytes[0] = 'x'; // never a pid
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The lines a QLockFile begins with: pid, application name, host name. The application name is
// this test's own whatever pid is given, so a lock made here for another program's process still
// claims to come from this one.
QByteArray lockText(qint64 pid, const QString& host) {
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
           host.toUtf8() + '\n';
}

qint64 deadPid() {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    gone.waitForFinished();
    return gone.processId() ? gone.processId() : 999999;
}

// Reads the lock without taking it. If nothing can be read the pid stays 0, which equals no real
// process in the comparisons.
qint64 holderOf(const QString& path) {
    qint64 pid = 0;
    QLockFile(path).getLockInfo(&pid, nullptr, nullptr);
    return pid;
}

// What a started child reported. process is null if it could not be started, and the other fields
// then keep their defaults; lockPath is empty when the child was refused.
struct Child {
    QProcess* process = nullptr;
    bool refused = false;
    QString lockPath;
};

} // namespace

// Each test arranges the two places a lock can lie in, the runtime folder and the user's folder
// under the temporary one, then makes an InstanceGuard here, in a child, or in both. The verdict
// is read from anotherCopyRunning(), lockPath() and the pid in the lock file. The folders reach
// guards through environment variables, so they must be set before a guard is made or a child is
// started.
class InstanceGuardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void brokenLockTakenOver_data();
    void brokenLockTakenOver();
    void lockOfAnotherProgramTakenOver_data();
    void lockOfAnotherProgramTakenOver();
    void liveCopyRefuses_data();
    void liveCopyRefuses();
    void noPlaceForALock();
    void secondPlaceTrusted_data();
    void secondPlaceTrusted();

private:
    // A child with the lock folders as they are now.
    Child startChild();
    // Both lock paths are worked out at each call and follow the latest useFolders(), so a path
    // needed from before a switch has to be taken before it.
    QString runtimeLock() const { return QDir(runtime_).filePath(QStringLiteral("orvista.lock")); }
    QString secondLock() const {
        return QDir(InstanceGuard::userTempFolder()).filePath(QStringLiteral("orvista.lock"));
    }
    void useFolders(const QString& runtime, const QString& temp);
    // The pid of a live process of another program (cat, until the test ends).
    qint64 otherProgram();

    // Made anew for each test and each row, so no lock survives into the next.
    std::unique_ptr<QTemporaryDir> scratch_;
    QString runtime_;
    testsupport::SelfChildren children_;
};

void InstanceGuardTest::init() {
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch_->isValid());
    QVERIFY(QDir(scratch_->path()).mkpath(QStringLiteral("runtime")));
    QVERIFY(QDir(scratch_->path()).mkpath(QStringLiteral("temp")));
    useFolders(scratch_->filePath(QStringLiteral("runtime")),
               scratch_->filePath(QStringLiteral("temp")));
}

// The children end first, since they hold locks inside the folder that is then deleted.
void InstanceGuardTest::cleanup() {
    children_.endAll();
    scratch_.reset();
}

// Children inherit the environment at their start, so one that already runs keeps the folders it
// was given. runtime_ changes together with the variable, or runtimeLock() would name a folder the
// guards don't use.
void InstanceGuardTest::useFolders(const QString& runtime, const QString& temp) {
    runtime_ = runtime;
    qputenv("ORVISTA_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(temp));
}

// cat without arguments waits for input, so it stays alive with a valid pid until cleanup() ends
// it. Returns 0 if it could not be started.
qint64 InstanceGuardTest::otherProgram() {
    auto cat = std::make_unique<QProcess>();
    cat->start(QStringLiteral("cat"), {});
    if (!cat->waitForStarted())
        return 0;
    const qint64 pid = cat->processId();
    children_.adopt(std::move(cat));
    return pid;
}

Child InstanceGuardTest::startChild() {
    Child child;
    child.process = children_.start(QStringLiteral("guard"));
    if (!child.process)
        return child;
    // A child that got its lock says "0 /path/orvista.lock"; a refused one says "1 " with nothing
    // after it. value() gives an empty array for a missing field, so a child that said nothing is
    // read as not refused and without a path.
    const QList<QByteArray> said = firstLineOf(*child.process).split(' ');
    child.refused = said.value(0) == "1";
    child.lockPath = QFile::decodeName(said.value(1));
    return child;
}

void InstanceGuardTest::brokenLockTakenOver_data() {
    QTest::addColumn<QString>("left");     // what lies under the lock's name
    QTest::addColumn<bool>("secondPlace"); // the lock then goes to the second place

    QTest::newRow("empty file, as a crash or a full disk leaves it") << "empty" << false;
    QTest::newRow("300 bytes of garbage") << "garbage" << false;
    QTest::newRow("a lock of a copy that is gone") << "dead pid" << false;
    // The pid in this lock belongs to a live process, the very one asking, so a check for life
    // alone would make the program refuse itself.
    QTest::newRow("this process's own pid, as a container starts every run") << "own pid" << false;
    // This lock names pid 1, which runs on this machine too: a pid means something only together
    // with its host.
    QTest::newRow("a lock written on another machine") << "other host" << false;
    QTest::newRow("an empty folder") << "empty folder" << false;
    // The one row where the name cannot be cleared: deleting the folder would destroy its content,
    // so the guard has to go to the second place.
    QTest::newRow("a folder with something in it") << "full folder" << true;
    QTest::newRow("a link to nowhere") << "dangling link" << false;
    QTest::newRow("a pipe") << "pipe" << false;
}

void InstanceGuardTest::brokenLockTakenOver() {
    QFETCH(QString, left);
    QFETCH(bool, secondPlace);

    const QString lock = runtimeLock();
    // symlink() and mkfifo() take the path in the encoding of the file system, not as a QString.
    const QByteArray native = QFile::encodeName(lock);
    if (left == QLatin1String("empty"))
        QVERIFY(writeFile(lock, {}));
    else if (left == QLatin1String("garbage"))
        QVERIFY(writeFile(lock, scrambled(300)));
    else if (left == QLatin1String("dead pid"))
        QVERIFY(writeFile(lock, lockText(deadPid(), QSysInfo::machineHostName())));
    else if (left == QLatin1String("own pid"))
        QVERIFY(writeFile(
            lock, lockText(QCoreApplication::applicationPid(), QSysInfo::machineHostName())));
    else if (left == QLatin1String("other host"))
        QVERIFY(writeFile(lock, lockText(1, QStringLiteral("elsewhere.example"))));
    else if (left == QLatin1String("empty folder"))
        QVERIFY(QDir().mkdir(lock));
    else if (left == QLatin1String("full folder"))
        QVERIFY(QDir().mkdir(lock) && writeFile(lock + QStringLiteral("/keep"), "mine"));
    else if (left == QLatin1String("dangling link"))
        QCOMPARE(::symlink("nowhere", native.constData()), 0);
    else if (left == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);

    // Stays alive to the end of the test, because the child started below must meet a lock that is
    // held.
    const InstanceGuard guard;
    QVERIFY(!guard.anotherCopyRunning());
    const QString expected = secondPlace ? secondLock() : lock;
    QCOMPARE(guard.lockPath(), expected);
    // The lock must have been rewritten with this process's pid, not merely tolerated as it was.
    QCOMPARE(holderOf(expected), QCoreApplication::applicationPid());
    // Taken for real: a copy that starts now is refused.
    Child second = startChild();
    QVERIFY(second.process);
    QVERIFY(second.refused);
    // What lay in a folder of the lock's name is not ours to delete.
    if (secondPlace) {
        QFile kept(lock + QStringLiteral("/keep"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("mine"));
    }
}

// The pid a lock names runs, but as another program: the copy that wrote the lock is gone and
// the system gave its pid to something else since, as after a reboot.
void InstanceGuardTest::lockOfAnotherProgramTakenOver_data() {
    QTest::addColumn<bool>("secondPlace"); // where the lock lies; the runtime folder otherwise

    QTest::newRow("in the runtime folder") << false;
    QTest::newRow("in the second place") << true;
}

void InstanceGuardTest::lockOfAnotherProgramTakenOver() {
    QFETCH(bool, secondPlace);

    // Mode 0700 and our own user, as the guard accepts this folder only when nobody else can write
    // into it.
    if (secondPlace)
        QCOMPARE(::mkdir(QFile::encodeName(InstanceGuard::userTempFolder()).constData(), 0700), 0);
    const qint64 other = otherProgram();
    QVERIFY(other > 0);
    const QString left = secondPlace ? secondLock() : runtimeLock();
    QVERIFY(writeFile(left, lockText(other, QSysInfo::machineHostName())));

    const InstanceGuard guard;
    QVERIFY(!guard.anotherCopyRunning());
    // A leftover in the second place does not draw the new lock there: the runtime folder takes
    // writes, so it comes first in both rows.
    QCOMPARE(guard.lockPath(), runtimeLock());
    QCOMPARE(holderOf(runtimeLock()), QCoreApplication::applicationPid());
}

void InstanceGuardTest::liveCopyRefuses_data() {
    QTest::addColumn<bool>("childReadOnly"); // the runtime folder takes no writes for the child
    QTest::addColumn<bool>("ownReadOnly");   // ... and for this copy

    QTest::newRow("lock in the runtime folder") << false << false;
    QTest::newRow("lock in the second place, the runtime folder taking no writes") << true << true;
    // The guard finds a free, writable runtime folder here and must still notice the live lock in
    // the second place, so trying only the first place that works would let two copies run.
    QTest::newRow("lock in the second place, the runtime folder writable again") << true << false;
}

void InstanceGuardTest::liveCopyRefuses() {
    QFETCH(bool, childReadOnly);
    QFETCH(bool, ownReadOnly);

    const QString temp = scratch_->filePath(QStringLiteral("temp"));
    // Mounted only for the rows that need it, and declared out here because the folder must stay
    // mounted until the last child has been started.
    std::unique_ptr<testsupport::ScratchMount> readOnly;
    if (childReadOnly || ownReadOnly) {
        readOnly = std::make_unique<testsupport::ScratchMount>(64 * 1024);
        ORVISTA_REQUIRE_MOUNT(*readOnly);
        QVERIFY(readOnly->makeReadOnly());
    }
    // useFolders() below overwrites runtime_, and the last row needs the writable folder back.
    const QString writable = runtime_;
    if (childReadOnly)
        useFolders(readOnly->path(), temp);

    Child first = startChild();
    QVERIFY(first.process);
    QVERIFY(!first.refused);
    // Compared before the folders are switched again, while runtimeLock() and secondLock() still
    // describe what the child was given.
    QCOMPARE(first.lockPath, childReadOnly ? secondLock() : runtimeLock());
    const qint64 firstPid = first.process->processId();

    useFolders(ownReadOnly ? readOnly->path() : writable, temp);
    {
        // The block destroys the refused guard before the checks that follow, which show that its
        // end did not remove a lock it never held.
        const InstanceGuard guard;
        QVERIFY(guard.anotherCopyRunning());
        QVERIFY(guard.lockPath().isEmpty());
    }
    // The running copy keeps its lock, also after the refused one has gone.
    QCOMPARE(holderOf(first.lockPath), firstPid);
    Child third = startChild();
    QVERIFY(third.process);
    QVERIFY(third.refused);
}

// With both places read-only no lock can be made. The guard then lets the program start, with a
// warning and an empty lockPath(), instead of reporting another copy.
void InstanceGuardTest::noPlaceForALock() {
    testsupport::ScratchMount runtime(64 * 1024);
    ORVISTA_REQUIRE_MOUNT(runtime);
    testsupport::ScratchMount temp(64 * 1024);
    ORVISTA_REQUIRE_MOUNT(temp);
    QVERIFY(runtime.makeReadOnly() && temp.makeReadOnly());
    useFolders(runtime.path(), temp.path());

    // The warning is required, not just silenced: QTest fails a test in which an announced message
    // does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("не удалось создать файл блокировки")));
    const InstanceGuard guard;
    QVERIFY(!guard.anotherCopyRunning());
    QVERIFY(guard.lockPath().isEmpty());
}

void InstanceGuardTest::secondPlaceTrusted_data() {
    QTest::addColumn<QString>("made"); // how the folder orvista-<uid> was there before
    QTest::addColumn<bool>("used");

    QTest::newRow("a folder of ours") << "ours" << true;
    QTest::newRow("a folder someone else made") << "someone else's" << false;
    QTest::newRow("a folder anyone can write into") << "open to all" << false;
    QTest::newRow("a link to a folder of ours") << "link" << false;
}

void InstanceGuardTest::secondPlaceTrusted() {
    QFETCH(QString, made);
    QFETCH(bool, used);

    testsupport::ScratchMount runtime(64 * 1024);
    ORVISTA_REQUIRE_MOUNT(runtime);
    // With the runtime folder closed to writes, the guard has to consider the second place, whose
    // state is what the rows vary.
    QVERIFY(runtime.makeReadOnly());
    useFolders(runtime.path(), scratch_->filePath(QStringLiteral("temp")));
    const QString folder = InstanceGuard::userTempFolder();
    const QByteArray native = QFile::encodeName(folder);
    if (made == QLatin1String("link")) {
        // The target is our own folder of mode 0700, good in itself, so the link is the only
        // ground for turning it down.
        const QByteArray target =
            QFile::encodeName(scratch_->filePath(QStringLiteral("elsewhere")));
        QCOMPARE(::mkdir(target.constData(), 0700), 0);
        QCOMPARE(::symlink(target.constData(), native.constData()), 0);
    } else {
        QCOMPARE(::mkdir(native.constData(), 0700), 0);
        if (made == QLatin1String("someone else's")) {
            // Giving a folder to another user takes root's rights, so this row can run only as
            // root.
            if (::geteuid() != 0)
                QSKIP("only root can make a folder that is someone else's");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        } else if (made == QLatin1String("open to all")) {
            // Set by chmod because mkdir() applies the umask: with 022, a request for 0777 would
            // make a folder of mode 0755.
            QCOMPARE(::chmod(native.constData(), 0777), 0);
        }
    }

    if (!used)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("блокировки")));
    const InstanceGuard guard;
    QVERIFY(!guard.anotherCopyRunning());
    // An empty lockPath() with no other copy reported means running without a lock, which is the
    // outcome for each folder turned down.
    QCOMPARE(guard.lockPath(), used ? secondLock() : QString());
    // exists() follows links, so in the link row this also shows that no lock was written into the
    // target.
    QCOMPARE(QFile::exists(secondLock()), used);
}

// One executable plays both parts: started by QTest it runs the tests, started by startChild() it
// goes to runChild().
int main(int argc, char* argv[]) {
    return testsupport::testOrChild<QCoreApplication, InstanceGuardTest>(argc, argv, runChild);
}

#include "tst_instanceguard.moc"
