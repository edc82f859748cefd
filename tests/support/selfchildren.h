#pragma once
// The test started again as children of its own, for what only another process shows: a
// lock another copy holds, a save killed half-way, rows that copies append at the same
// moment. A child is told its role in the environment; main() hands such a process to the
// test's part for children before any test runs, and a test starts children through
// SelfChildren, which ends those still running when told to and when it goes:
//
//     int runChild(const QString& role);   // a child's whole life; its exit status
//
//     QProcess* child = children_.start(QStringLiteral("hold"), folder);
//     QCOMPARE(firstLineOf(*child), QByteArray("ready"));
//
//     int main(int argc, char* argv[]) {
//         return testOrChild<QApplication, TestJournal>(argc, argv, runChild);
//     }

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QTest>

#include <memory>
#include <vector>

namespace orvista::testsupport {

// The environment variable that holds a child's role; a test itself runs without it.
inline constexpr char childRoleVariable[] = "ORVISTA_TEST_CHILD";

class SelfChildren {
public:
    SelfChildren() = default;
    ~SelfChildren() { endAll(); }
    SelfChildren(const SelfChildren&) = delete;
    SelfChildren& operator=(const SelfChildren&) = delete;

    // A child in the role, working in the folder given or else in the test's current one,
    // with the test's environment as it is now; what it writes on its standard error shows
    // in the test's output. Null when it could not be started.
    QProcess* start(const QString& role, const QString& folder = QString()) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childRoleVariable), role);
        child->setProcessEnvironment(environment);
        if (!folder.isEmpty())
            child->setWorkingDirectory(folder);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), {});
        if (!child->waitForStarted())
            return nullptr;
        children_.push_back(std::move(child));
        return children_.back().get();
    }

    // Another program the test started, ended with the children.
    void adopt(std::unique_ptr<QProcess> process) { children_.push_back(std::move(process)); }

    // Closes every child's input, which ends one that waits on it, and kills those still
    // running a moment later.
    void endAll() {
        for (auto& child : children_)
            child->closeWriteChannel();
        const QDeadlineTimer moment(endingMs);
        for (auto& child : children_) {
            if (child->state() != QProcess::NotRunning &&
                !child->waitForFinished(int(moment.remainingTime())))
                child->kill();
            child->waitForFinished();
        }
        children_.clear();
    }

    // Kills every child at once: for children that never read their input (one that holds
    // a lock till it is killed, one that writes till it is stopped).
    void killAll() {
        for (auto& child : children_) {
            child->kill();
            child->waitForFinished();
        }
        children_.clear();
    }

private:
    static constexpr int endingMs = 5000;

    std::vector<std::unique_ptr<QProcess>> children_;
};

// The first line the child says, without its line end; empty when it says none in time.
inline QByteArray firstLineOf(QProcess& child, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!child.canReadLine() && child.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    return child.readLine().trimmed();
}

// The main() of a test that starts itself as children: a child does its part for the role
// and ends with its status; the test itself runs under an Application (QCoreApplication,
// QGuiApplication or QApplication), a child under a plain QCoreApplication unless it needs
// more.
template <typename Application, typename Test, typename ChildApplication = QCoreApplication>
int testOrChild(int argc, char* argv[], int (*runChild)(const QString& role)) {
    if (qEnvironmentVariableIsSet(childRoleVariable)) {
        ChildApplication app(argc, argv);
        return runChild(qEnvironmentVariable(childRoleVariable));
    }
    Application app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace orvista::testsupport
