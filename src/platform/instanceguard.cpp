#include "platform/instanceguard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace orvista {

QString InstanceGuard::runtimeFolder() {
    const QString own = qEnvironmentVariable("ORVISTA_RUNTIME_DIR");
    if (!own.isEmpty())
        return own;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

InstanceGuard::InstanceGuard(const QString& name) {
    const QString folder = runtimeFolder();
    QDir().mkpath(folder);
    path_ = QDir(folder).filePath(name + QStringLiteral(".lock"));
    lock_ = std::make_unique<QLockFile>(path_);
    // A copy may run for days: only a dead holder makes a lock stale, never its age.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // Only a lock held by a live copy refuses this one; a lock that cannot be written
        // at all (no runtime folder, no permission) must not keep the program from running.
        anotherCopy_ = lock_->error() == QLockFile::LockFailedError;
    }
}

InstanceGuard::~InstanceGuard() = default;

} // namespace orvista
