// One copy at a time. Real copies of the built program, each with a lock folder of this
// test's own: a second copy is refused while the first runs, however long the first has run,
// and a copy that was killed, a broken lock or a file-size limit leaves nothing in the way of
// the next. A lock that cannot be written at all does not keep the program from starting.

#include "support/currentfolder.h"
#include "support/lockfolder.h"
#include "support/modalboxes.h"
#include "support/programcopies.h"

#include "app/program.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace orvista;
using namespace orvista::testsupport;

namespace {

const QByteArray refusal = QStringLiteral("Зачем Вам 2 экземпляра - с одним управтесь!").toUtf8();

} // namespace

class InstanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondCopyRefusedUntilFirstKilled();
    void brokenLockTakenOver_data();
    void brokenLockTakenOver();
    void startsUnderFileSizeLimit();
    void unwritableLockStillStarts_data();
    void unwritableLockStillStarts();

private:
    ProgramCopies::Options options() const { return {temp_.path(), std::nullopt}; }

    LockFolder lockFolder_;
    QTemporaryDir temp_; // the copies' temporary folder, the lock's second place
    QTemporaryDir folder_;
};

void InstanceTest::initTestCase() {
    QVERIFY(lockFolder_.isValid() && temp_.isValid() && folder_.isValid());
    QVERIFY2(QFile::exists(ProgramCopies::programFile()), qPrintable(ProgramCopies::programFile()));
}

void InstanceTest::secondCopyRefusedUntilFirstKilled() {
    ProgramCopies copies;
    QProcess* first = copies.start(lockFolder_.path(), folder_.path(), options());
    QVERIFY(first);
    const qint64 firstPid = first->processId();
    QVERIFY(lockFolder_.waitForHolder(firstPid));

    // A lock aged far beyond any timeout is still the running first copy's.
    QFile lock(lockFolder_.lockFile());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2),
                             QFileDevice::FileModificationTime));
    lock.close();

    QProcess* second = copies.start(lockFolder_.path(), folder_.path(), options());
    QVERIFY(second);
    const QByteArray said = waitForError(*second, refusal);
    QVERIFY2(said.contains(refusal), said.constData());
    // The refusal box is up and waits for its OK; the first copy keeps its lock.
    QCOMPARE(second->state(), QProcess::Running);
    QCOMPARE(lockFolder_.holder(), firstPid);
    QCOMPARE(first->state(), QProcess::Running);
    second->kill();
    QVERIFY(second->waitForFinished());

    first->kill(); // SIGKILL: the lock stays behind, held by no one
    QVERIFY(first->waitForFinished());
    QCOMPARE(lockFolder_.holder(), firstPid);

    QProcess* third = copies.start(lockFolder_.path(), folder_.path(), options());
    QVERIFY(third);
    QVERIFY(lockFolder_.waitForHolder(third->processId()));
    QTest::qWait(200);
    QCOMPARE(third->state(), QProcess::Running);
    QVERIFY(!third->readAllStandardError().contains(refusal));
}

void InstanceTest::brokenLockTakenOver_data() {
    QTest::addColumn<QString>("left");
    QTest::newRow("empty lock file, as a crash or a full disk leaves it") << "empty";
    QTest::newRow("garbage in the lock file") << "garbage";
    QTest::newRow("a folder of the lock's name") << "folder";
}

void InstanceTest::brokenLockTakenOver() {
    QFETCH(QString, left);
    const QString lockPath = lockFolder_.lockFile();
    QFile::remove(lockPath);
    if (left == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lockPath));
    } else {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        if (left == QLatin1String("garbage"))
            lock.write(QByteArray(300, '\xa7'));
    }

    ProgramCopies copies;
    QProcess* first = copies.start(lockFolder_.path(), folder_.path(), options());
    QVERIFY(first);
    // Holding the lock, it is no refused copy.
    QVERIFY(lockFolder_.waitForHolder(first->processId()));
    QCOMPARE(first->state(), QProcess::Running);
    // The lock taken over is a lock: the next copy is refused.
    QProcess* second = copies.start(lockFolder_.path(), folder_.path(), options());
    QVERIFY(second);
    const QByteArray said = waitForError(*second, refusal);
    QVERIFY2(said.contains(refusal), said.constData());
}

void InstanceTest::startsUnderFileSizeLimit() {
    // Not even the lock file can be written: the copy starts without one and says so, where
    // a write past the limit would otherwise kill it (SIGXFSZ).
    QFile::remove(lockFolder_.lockFile());
    ProgramCopies copies;
    QProcess* copy = copies.start(lockFolder_.path(), folder_.path(), {temp_.path(), rlim_t(0)});
    QVERIFY(copy);
    const QByteArray warning = QStringLiteral("не удалось создать файл блокировки").toUtf8();
    const QByteArray said = waitForError(*copy, warning);
    QVERIFY2(said.contains(warning), said.constData());
    QTest::qWait(300);
    QCOMPARE(copy->state(), QProcess::Running);
    QVERIFY(!said.contains(refusal));
}

void InstanceTest::unwritableLockStillStarts_data() {
    QTest::addColumn<QString>("place"); // of the lock folder; "FILE": under a plain file
    // Where the folder should be there is a file: no folder can be made there, by anyone.
    QTest::newRow("a file in the way") << "FILE";
    // A folder that takes no new files, root's included.
    QTest::newRow("a read-only folder") << "/proc/orvista";
}

void InstanceTest::unwritableLockStillStarts() {
    QFETCH(QString, place);
    QTemporaryDir scratch;
    if (place == QLatin1String("FILE")) {
        const QString file = scratch.filePath(QStringLiteral("file"));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        place = file + QStringLiteral("/runtime");
    }
    TemporaryCurrentFolder folder;
    LockFolder unwritable(place);
    // The lock then goes to the temporary folder: one of this test's own.
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp_.path()));
    const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", previousTemp); });
    ModalBoxes boxes; // none is expected: no refusal, no other complaint

    int exits = 0;
    ProgramSetup setup;
    setup.exitStep = [&](int) { ++exits; };
    Program program(std::move(setup));
    program.start();
    QVERIFY(!program.hasEnded());
    QCOMPARE(exits, 0);
    QVERIFY(program.form1().isLoaded());
    QVERIFY(QTest::qWaitForWindowExposed(program.form1().window()));
    QVERIFY(!QFile::exists(unwritable.lockFile()));

    // It runs as usual: the folder button brings up the chooser.
    QTest::mouseClick(program.form1().Command2, Qt::LeftButton);
    QVERIFY(program.chooser().isLoaded());
    QVERIFY(program.chooser().window()->isVisible());
    QCOMPARE(boxes.seen().size(), 0);
}

QTEST_MAIN(InstanceTest)
#include "tst_instance.moc"
