#pragma once
// A full disk as a write sees it, made with the file size limit (which binds root too):
// while the object lives no file grows past `room` bytes, and a write beyond fails.

#include <csignal>
#include <sys/resource.h>

namespace orvista::testsupport {

class FullDisk {
public:
    // A write that crosses the limit comes back short; one that starts at it fails with
    // EFBIG. SIGXFSZ, which would kill the test instead, is ignored meanwhile.
    explicit FullDisk(rlim_t room) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        known_ = ::getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        rlimit full = previous_;
        full.rlim_cur = room;
        active_ = known_ && ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~FullDisk() {
        if (known_)
            ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isActive() const { return active_; }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
    bool known_ = false;
    bool active_ = false;
};

} // namespace orvista::testsupport
