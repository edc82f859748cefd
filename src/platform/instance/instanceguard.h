#pragma once
// The previous-instance flag: whether another copy of the program was running when this
// one started. The lock is taken once, when the guard is made, and held for the whole run.
// Only a lock that a live copy holds refuses a start: a lock left by a copy that died, an
// empty or unreadable lock file (a crash or a full disk leaves those) or a folder of the
// lock's name is taken over.

#include <QString>
#include <memory>

class QLockFile;

namespace orvista {

class InstanceGuard {
public:
    // The lock lives in ORVISTA_RUNTIME_DIR when that is set (tests keep theirs apart
    // there), otherwise in the user's runtime folder. Where that takes no lock (a folder
    // that cannot be written), it lives in a folder of the user's own in the temporary
    // folder; where neither does, the program starts all the same and says so on stderr.
    explicit InstanceGuard(const QString& name = QStringLiteral("orvista"));
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    bool anotherCopyRunning() const { return anotherCopy_; }
    // The lock file this copy holds; empty when it holds none.
    QString lockPath() const { return lockPath_; }

    // The first place of the lock; empty when the system names no runtime folder.
    static QString runtimeFolder();
    // The second place: orvista-<uid> in the temporary folder.
    static QString userTempFolder();

private:
    std::unique_ptr<QLockFile> lock_;
    QString lockPath_;
    bool anotherCopy_ = false;
};

} // namespace orvista
