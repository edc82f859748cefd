// Real copies of the built program, each with a lock folder of this test's own: a second
// copy is refused while the first runs, however long the first has run, and a copy that
// was killed, a broken lock or a file-size limit leaves nothing in the way of the next.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <sys/resource.h>

namespace {

const QString program = QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista");
const QByteArray refusal = QStringLiteral("Зачем Вам 2 экземпляра - с одним управтесь!").toUtf8();

} // namespace

class InstanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void secondCopyRefusedUntilFirstKilled();
    void brokenLockTakenOver_data();
    void brokenLockTakenOver();
    void startsUnderFileSizeLimit();

private:
    // With a file-size limit (bytes) when one is given.
    QProcess* startCopy(std::optional<rlim_t> fileSizeLimit = std::nullopt);
    // Whether the copy shows the second-copy refusal within a few seconds.
    bool refuses(QProcess* copy);
    // The pid written in the lock file, or 0 while there is none.
    qint64 lockHolder() const;
    bool waitForHolder(qint64 pid) const;

    QTemporaryDir runtime_;
    QTemporaryDir temp_; // the copies' temporary folder, the lock's second place
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> copies_;
};

void InstanceTest::initTestCase() {
    QVERIFY(runtime_.isValid() && temp_.isValid() && folder_.isValid());
    QVERIFY2(QFile::exists(program), qPrintable(program));
}

void InstanceTest::cleanup() {
    for (auto& copy : copies_) {
        copy->kill();
        copy->waitForFinished();
    }
    copies_.clear();
}

QProcess* InstanceTest::startCopy(std::optional<rlim_t> fileSizeLimit) {
    auto copy = std::make_unique<QProcess>();
    if (fileSizeLimit) {
        copy->setChildProcessModifier([limit = *fileSizeLimit] {
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVISTA_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("TMPDIR"), temp_.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    copy->setProcessEnvironment(env);
    copy->setWorkingDirectory(folder_.path());
    copy->start(program, {});
    if (!copy->waitForStarted())
        return nullptr;
    copies_.push_back(std::move(copy));
    return copies_.back().get();
}

qint64 InstanceTest::lockHolder() const {
    QFile lock(QDir(runtime_.path()).filePath(QStringLiteral("orvista.lock")));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

bool InstanceTest::waitForHolder(qint64 pid) const {
    QDeadlineTimer deadline(10000);
    while (lockHolder() != pid) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool InstanceTest::refuses(QProcess* copy) {
    QByteArray said;
    QDeadlineTimer deadline(10000);
    while (!said.contains(refusal) && !deadline.hasExpired() &&
           copy->state() == QProcess::Running) {
        copy->waitForReadyRead(100);
        said += copy->readAllStandardError();
    }
    return said.contains(refusal);
}

void InstanceTest::secondCopyRefusedUntilFirstKilled() {
    QProcess* first = startCopy();
    QVERIFY(first);
    const qint64 firstPid = first->processId();
    QVERIFY(waitForHolder(firstPid));

    // A lock aged far beyond any timeout is still the running first copy's.
    const QString lockPath = QDir(runtime_.path()).filePath(QStringLiteral("orvista.lock"));
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2),
                             QFileDevice::FileModificationTime));
    lock.close();

    QProcess* second = startCopy();
    QVERIFY(second);
    QByteArray said;
    QDeadlineTimer deadline(10000);
    while (!said.contains(refusal) && !deadline.hasExpired()) {
        second->waitForReadyRead(100);
        said += second->readAllStandardError();
    }
    QVERIFY2(said.contains(refusal), said.constData());
    // The refusal box is up and waits for its OK; the first copy keeps its lock.
    QCOMPARE(second->state(), QProcess::Running);
    QCOMPARE(lockHolder(), firstPid);
    QCOMPARE(first->state(), QProcess::Running);
    second->kill();
    QVERIFY(second->waitForFinished());

    first->kill(); // SIGKILL: the lock stays behind, held by no one
    QVERIFY(first->waitForFinished());
    QCOMPARE(lockHolder(), firstPid);

    QProcess* third = startCopy();
    QVERIFY(third);
    QVERIFY(waitForHolder(third->processId()));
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
    const QString lockPath = QDir(runtime_.path()).filePath(QStringLiteral("orvista.lock"));
    QFile::remove(lockPath);
    if (left == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lockPath));
    } else {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        if (left == QLatin1String("garbage"))
            lock.write(QByteArray(300, '\xa7'));
    }

    QProcess* first = startCopy();
    QVERIFY(first);
    // Holding the lock, it is no refused copy.
    QVERIFY(waitForHolder(first->processId()));
    QCOMPARE(first->state(), QProcess::Running);
    // The lock taken over is a lock: the next copy is refused.
    QProcess* second = startCopy();
    QVERIFY(second);
    QVERIFY(refuses(second));
}

void InstanceTest::startsUnderFileSizeLimit() {
    // Not even the lock file can be written: the copy starts without one and says so, where
    // a write past the limit would otherwise kill it (SIGXFSZ).
    QFile::remove(QDir(runtime_.path()).filePath(QStringLiteral("orvista.lock")));
    QProcess* copy = startCopy(0);
    QVERIFY(copy);
    QByteArray said;
    const QByteArray warning = QStringLiteral("не удалось создать файл блокировки").toUtf8();
    QDeadlineTimer deadline(10000);
    while (!said.contains(warning) && !deadline.hasExpired() &&
           copy->state() == QProcess::Running) {
        copy->waitForReadyRead(100);
        said += copy->readAllStandardError();
    }
    QVERIFY2(said.contains(warning), said.constData());
    QTest::qWait(300);
    QCOMPARE(copy->state(), QProcess::Running);
    QVERIFY(!said.contains(refusal));
}

QTEST_MAIN(InstanceTest)
#include "tst_instance.moc"
