#pragma once
// The single-copy lock in a folder of the test's own (ORVISTA_RUNTIME_DIR) for the life of
// the object, apart from any copy of the program running on this machine; who holds it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace orvista::testsupport {

class LockFolder {
public:
    // A fresh temporary folder.
    LockFolder() : LockFolder(QString()) {}
    // The folder given, which need not exist nor take writes.
    explicit LockFolder(const QString& path) : previous_(readPrevious()) {
        if (path.isEmpty()) {
            folder_.emplace();
            path_ = folder_->path();
            valid_ = folder_->isValid();
        } else {
            path_ = path;
            valid_ = true;
        }
        qputenv(variable, QFile::encodeName(path_));
    }
    ~LockFolder() {
        if (previous_)
            qputenv(variable, *previous_);
        else
            qunsetenv(variable);
    }
    LockFolder(const LockFolder&) = delete;
    LockFolder& operator=(const LockFolder&) = delete;

    bool isValid() const { return valid_; }
    const QString& path() const { return path_; }
    QString lockFile() const { return QDir(path_).filePath(QStringLiteral("orvista.lock")); }

    // The process id written in the lock, or 0 while there is none.
    qint64 holder() const {
        QFile lock(lockFile());
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    }
    bool waitForHolder(qint64 pid, int ms = 10000) const {
        for (QDeadlineTimer deadline(ms); holder() != pid; QTest::qWait(20))
            if (deadline.hasExpired())
                return false;
        return true;
    }

private:
    static constexpr char variable[] = "ORVISTA_RUNTIME_DIR";

    static std::optional<QByteArray> readPrevious() {
        if (!qEnvironmentVariableIsSet(variable))
            return std::nullopt;
        return qgetenv(variable);
    }

    std::optional<QByteArray> previous_;
    std::optional<QTemporaryDir> folder_;
    QString path_;
    bool valid_ = false;
};

} // namespace orvista::testsupport
