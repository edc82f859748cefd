#pragma once
// Tests that open every file number at once need as many file descriptors.

#include <sys/resource.h>

namespace orvista::testsupport {

// Raises the soft limit on open files to `count` where the hard limit allows; true when
// that many may be open.
inline bool allowOpenFiles(rlim_t count) {
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return false;
    if (descriptors.rlim_cur < count && descriptors.rlim_max >= count) {
        descriptors.rlim_cur = count;
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
    }
    return descriptors.rlim_cur >= count;
}

} // namespace orvista::testsupport
