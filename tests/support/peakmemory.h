#pragma once
// Work run in a child process of its own under a cap on its address space (ulimit -v), with
// the most memory it held: for reading that must stay small whatever the file. Under the
// address sanitizer, which reserves far more address space than any cap and holds memory
// of its own, the cap is left off and the peak says little.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvista::testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool underAddressSanitizer = true;
#else
inline constexpr bool underAddressSanitizer = false;
#endif
#else
inline constexpr bool underAddressSanitizer = false;
#endif

struct ChildOutcome {
    int exitStatus = -1; // -1 when it did not exit by itself (a signal, or no child at all)
    long peakKib = 0;    // its largest resident size
};

// A child still at work after this long is stuck (on a lock another thread of this process
// held when it forked) and is ended.
inline constexpr unsigned childSeconds = 120;
// The exit status of a child whose work ran out of memory.
inline constexpr int outOfMemory = 125;

// Runs `work` in a forked child, whose exit status is what `work` returns. Only for work
// that needs no other thread of this process (the child has none).
inline ChildOutcome runCapped(rlim_t addressSpaceBytes, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(childSeconds);
        if (!underAddressSanitizer) {
            const rlimit cap{addressSpaceBytes, addressSpaceBytes};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        try {
            ::_exit(work());
        } catch (const std::bad_alloc&) {
            ::_exit(outOfMemory);
        }
    }
    ChildOutcome out;
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return out;
    out.peakKib = usage.ru_maxrss;
    if (WIFEXITED(status))
        out.exitStatus = WEXITSTATUS(status);
    return out;
}

// The same for a program, its standard output written to `outputFile`.
inline ChildOutcome runProgramCapped(rlim_t addressSpaceBytes, const QString& program,
                                     const QStringList& arguments, const QString& outputFile) {
    const QByteArray path = program.toLocal8Bit();
    const QByteArray output = outputFile.toLocal8Bit();
    std::vector<QByteArray> args{path};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return runCapped(addressSpaceBytes, [&] {
        // Between fork and exec only calls that take no lock of the parent's.
        const int fd = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
            return 126;
        ::execv(path.constData(), argv.data());
        return 127;
    });
}

} // namespace orvista::testsupport
