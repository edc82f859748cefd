#pragma once
// An X server of the benchmark's own for the start-up runs under X11: started on the first
// free display from ORVISTA_BENCH_DISPLAY on (50 when unset), stopped with the object.

#include <memory>
#include <string>
#include <sys/types.h>

namespace orvista::bench {

class XvfbServer {
public:
    // Null when Xvfb is not installed or no server could be started; why is in `reason`.
    static std::unique_ptr<XvfbServer> start(std::string& reason);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":50" and the like.
    const std::string& display() const { return display_; }

private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

    pid_t pid_;
    std::string display_;
};

} // namespace orvista::bench
