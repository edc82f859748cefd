/*
 * Starts Xvfb on a free display and ties its life to an object. start walks through the display
 * numbers, spawns the server with a pipe and waits for a sign on it; a server that gives none is
 * stopped before the next number is tried. The object returned holds the process id, and its
 * destructor stops the server.
 */
#include "xvfbserver.h"

#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; it hands the benchmark's environment on to Xvfb.
extern char** environ;

namespace orvista::bench {

namespace {

constexpr int defaultFirstDisplay = 50;
constexpr int displaysTried = 10;
constexpr int readyTimeoutMs = 10000;
constexpr char screen[] = "1280x1024x24";

int firstDisplay() {
    const char* chosen = std::getenv("ORVISTA_BENCH_DISPLAY");
    if (!chosen || !*chosen)
        return defaultFirstDisplay;
    return std::atoi(chosen);
}

// Either trace is enough: for 50, /tmp/.X50-lock or the socket /tmp/.X11-unix/X50.
bool displayTaken(int number) {
    const std::string n = std::to_string(number);
    return access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

// Waits for the exit as well, so that no zombie is left; a wait broken by a signal is taken up
// again.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Xvfb writes the display number to the -displayfd descriptor once it accepts clients.
bool waitUntilReady(int readEnd) {
    pollfd p{readEnd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, readyTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    char text[16];
    // If Xvfb exits early, its end of the pipe closes, poll wakes and read returns 0, so the
    // failure shows without waiting out the ten seconds.
    return ready > 0 && read(readEnd, text, sizeof text) > 0;
}

} // namespace

std::unique_ptr<XvfbServer> XvfbServer::start(std::string& reason) {
    const std::string program = findOnPath("Xvfb");
    if (program.empty()) {
        reason = "Xvfb is not installed";
        return nullptr;
    }
    const int first = firstDisplay();
    for (int number = first; number < first + displaysTried; ++number) {
        if (displayTaken(number))
            continue;
        int ends[2];
        if (pipe(ends) != 0) {
            reason = "no pipe for Xvfb";
            return nullptr;
        }
        // Just the read end is closed on exec; Xvfb must inherit the write end, whose number it
        // gets after -displayfd.
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        const std::string display = ":" + std::to_string(number);
        std::vector<std::string> texts{program, display,      "-screen",
                                       "0",     screen,       "-nolisten",
                                       "tcp",   "-displayfd", std::to_string(ends[1])};
        // These pointers lead into texts, which must stay unchanged until the spawn.
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While this copy of the write end stayed open, the exit of Xvfb would not show as the end
        // of the pipe.
        close(ends[1]);
        const bool ready = spawned == 0 && waitUntilReady(ends[0]);
        close(ends[0]);
        if (ready)
            return std::unique_ptr<XvfbServer>(new XvfbServer(pid, display));
        if (spawned == 0)
            stop(pid);
    }
    reason = "no Xvfb could be started on displays :" + std::to_string(first) +
             " to :" + std::to_string(first + displaysTried - 1);
    return nullptr;
}

XvfbServer::~XvfbServer() {
    stop(pid_);
}

} // namespace orvista::bench
