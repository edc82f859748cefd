#pragma once
// The previous-instance flag: whether another copy of the program was running when this
// one started. The lock is taken once, when the guard is made, and held for the whole run;
// a lock left by a copy that died is taken over.

#include <QString>
#include <memory>

class QLockFile;

namespace orvista {

class InstanceGuard {
public:
    // The lock lives in ORVISTA_RUNTIME_DIR when that is set (tests keep theirs apart
    // there), otherwise in the user's runtime folder.
    explicit InstanceGuard(const QString& name = QStringLiteral("orvista"));
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    bool anotherCopyRunning() const { return anotherCopy_; }

    static QString runtimeFolder();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool anotherCopy_ = false;
};

} // namespace orvista
