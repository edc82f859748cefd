#pragma once
// Claiming the single-copy lock file in one place. A running copy holds a system lock
// (flock) on its lock file for as long as it runs, so whether anyone holds that lock tells
// a live copy from whatever else may lie under the lock's name: a lock left by a copy that
// was killed, an empty or garbled file, a folder, a link.

#include <QString>
#include <memory>

class QLockFile;

namespace orvista {

enum class LockClaim {
    Taken,          // the lock is ours, in `held`
    HeldByLiveCopy, // another copy runs
    NotPossible     // no lock can be made here: the folder takes no writes, or what lies
                    // under the lock's name cannot be removed
};

LockClaim claimLock(const QString& path, std::unique_ptr<QLockFile>& held);

// Whether a live copy holds the lock file at path; nothing is created or removed.
bool heldByLiveCopy(const QString& path);

} // namespace orvista
