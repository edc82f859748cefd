#pragma once
// Copies of the built program, each a process of its own on the offscreen platform, for
// what only another process shows (the single-copy lock); every copy is killed at the end.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace orvista::testsupport {

class ProgramCopies {
public:
    ProgramCopies() = default;
    ~ProgramCopies() { killAll(); }
    ProgramCopies(const ProgramCopies&) = delete;
    ProgramCopies& operator=(const ProgramCopies&) = delete;

    // The executable of this build; the tests that start it depend on its target.
    static QString programFile() { return QStringLiteral(ORVISTA_PROGRAM_DIR "/orvista"); }

    // What a copy may be started with beyond its lock and working folders.
    struct Options {
        // The copy's temporary folder (the lock's second place); the test's own when empty.
        QString tempFolder;
        // A file-size limit in bytes (ulimit -f), for a copy that can write nothing.
        std::optional<rlim_t> fileSizeLimit;
    };

    // A copy with its lock in `lockFolder` and `workingFolder` current; null when it could
    // not be started.
    QProcess* start(const QString& lockFolder, const QString& workingFolder,
                    const Options& options = {}) {
        auto copy = std::make_unique<QProcess>();
        if (options.fileSizeLimit) {
            copy->setChildProcessModifier([limit = *options.fileSizeLimit] {
                const rlimit size{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            });
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVISTA_RUNTIME_DIR"), lockFolder);
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!options.tempFolder.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), options.tempFolder);
        copy->setProcessEnvironment(env);
        copy->setWorkingDirectory(workingFolder);
        copy->start(programFile(), {});
        if (!copy->waitForStarted())
            return nullptr;
        copies_.push_back(std::move(copy));
        return copies_.back().get();
    }

    // SIGKILL, as a crash or the task manager would end a copy: it cleans up nothing.
    void killAll() {
        for (auto& copy : copies_) {
            copy->kill();
            copy->waitForFinished();
        }
        copies_.clear();
    }

private:
    std::vector<std::unique_ptr<QProcess>> copies_;
};

// Reads what the copy writes on its standard error until that holds `text`, the copy ends
// or the time is up; returns all of it.
inline QByteArray waitForError(QProcess& copy, const QByteArray& text, int ms = 10000) {
    QByteArray said;
    for (QDeadlineTimer deadline(ms);
         !said.contains(text) && !deadline.hasExpired() && copy.state() == QProcess::Running;) {
        copy.waitForReadyRead(50);
        said += copy.readAllStandardError();
    }
    return said + copy.readAllStandardError();
}

} // namespace orvista::testsupport
