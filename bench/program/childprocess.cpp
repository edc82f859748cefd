/*
 * Launches a program with posix_spawn, waits for it under a time limit and turns its end into a
 * ChildRun holding either figures or a failure text. The launch's folder is both the child's
 * working directory and the place of stderr.log, whose tail is added to the failure when a started
 * child ends badly. Beside this stand the scratch folder such a launch can use and a PATH search,
 * needed because the spawn call used here does no search itself.
 */
#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvista::bench {

namespace {

constexpr size_t errorTailBytes = 2000;
constexpr int timeLimitMs = 30000;

// Seconds on the monotonic clock, which setting the system time does not move; only differences
// between two calls mean anything.
double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The map lets the launch's entries replace or erase inherited ones, so each name reaches the
// child once, in sorted order.
std::vector<std::string> childEnvironment(const ChildLaunch& launch) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : launch.environment) {
        if (value.empty())
            variables.erase(name);
        else
            variables[name] = value;
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : variables)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into the strings' own buffers, so `texts` must stay alive and unchanged until
// the spawn has returned. The closing null marks the end of argv and envp.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts)
        out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

std::string tailOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // A log of 5000 bytes gives its last 2000, from offset 3000; a shorter one is given whole.
    return all.size() > errorTailBytes ? all.substr(all.size() - errorTailBytes) : all;
}

} // namespace

ChildRun runChild(const ChildLaunch& launch) {
    ChildRun run;
    const std::string errorLog = launch.workingFolder + "/stderr.log";

    // The child carries these out in order before the program starts. Its output goes to
    // /dev/null, so no pipe can fill and stall it, and O_TRUNC keeps an earlier run's errors out
    // of the log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, launch.workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argumentTexts{launch.program};
    argumentTexts.insert(argumentTexts.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environmentTexts = childEnvironment(launch);
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<char*> envp = pointersTo(environmentTexts);

    const double start = now();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        run.failure = launch.program + ": " + std::strerror(spawned);
        return run;
    }

    // A child that hangs (a start that never paints) is stopped rather than waited for.
    const int exitWatch = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (exitWatch >= 0) {
        pollfd exited{exitWatch, POLLIN, 0};
        int ready;
        do {
            ready = poll(&exited, 1, timeLimitMs);
        } while (ready < 0 && errno == EINTR);
        close(exitWatch);
        if (ready == 0) {
            // The killed child is still collected by wait4 below, so it does not stay a zombie;
            // the failure set here then ends the run before its status is looked at.
            kill(pid, SIGKILL);
            run.failure = launch.program + " still ran after " + std::to_string(timeLimitMs) +
                          " ms and was stopped\n";
        }
    }
    int status = 0;
    rusage usage{};
    pid_t waited;
    do {
        // wait4 reports the usage of this one child, where getrusage would give the largest peak
        // among all children so far.
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    run.seconds = now() - start;
    if (!run.failure.empty()) {
        run.failure += tailOf(errorLog);
        return run;
    }
    // ru_maxrss is in kilobytes on Linux.
    run.peakRssMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;

    if (waited != pid) {
        run.failure = std::string("wait4: ") + std::strerror(errno);
    } else if (WIFSIGNALED(status)) {
        run.failure = launch.program + " died of signal " + std::to_string(WTERMSIG(status)) +
                      "\n" + tailOf(errorLog);
    } else if (WEXITSTATUS(status) != launch.expectedStatus) {
        run.failure = launch.program + " exited with status " +
                      std::to_string(WEXITSTATUS(status)) + "\n" + tailOf(errorLog);
    } else {
        run.exitedCleanly = true;
    }
    return run;
}

ScratchFolder::ScratchFolder(const std::string& parent) {
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
    std::string pattern = (base / "orvista-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place. On failure path_ stays empty, which is how callers learn
    // of it.
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty())
        return;
    // Taking the error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries are passed over: with "/usr/bin::/bin" only those two folders are tried,
        // in that order.
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace orvista::bench
