// Start-up of the real program against two floors: the project's own (a main window with a
// menu bar, nothing in it) and a minimal Qt program (a main window with a menu bar and a
// label): whole-process wall time from launch to the first frame (all quit on it) and the
// peak resident memory of the child, offscreen and under an X server of the benchmark's own.
// The same window built in bare Qt is timed beside them, to tell the content's cost from the
// program's.
// Before the runs, one start under strace shows whether anything at start opens the
// soundfont or a tune, which must wait for the first Play.

#include "app/firstframequit.h"
#include "childprocess.h"
#include "summary.h"
#include "wholeruns.h"
#include "xvfbserver.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace orvista::bench;

constexpr int repetitions = 30;
constexpr int warmUpRuns = 3;

const std::string orvistaProgram = ORVISTA_PROGRAM_DIR "/orvista";
const std::string floorProgram = BENCH_FLOOR_PROGRAM;
const std::string minimalProgram = BENCH_MINIMAL_PROGRAM;
const std::string sameWindowProgram = BENCH_SAMEWINDOW_PROGRAM;

struct Platform {
    std::string name;    // as in the benchmark names
    std::string qpa;     // QT_QPA_PLATFORM
    std::string display; // empty for none
};

// The user's runtime folder, where the single-copy lock lies, is a RAM file system on a
// desktop (/run/user/ID); so is /dev/shm here. On a disk, taking the lock costs a sync of
// a few milliseconds more.
std::string runtimeParent() {
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
}

// A start in a folder of its own, with a fresh runtime folder: no copy ever finds another
// one running.
struct StartFolders {
    ScratchFolder work;
    ScratchFolder runtime{runtimeParent()};
};

ChildLaunch startLaunch(const std::string& program, const Platform& platform,
                        const StartFolders& folders) {
    ChildLaunch launch;
    launch.program = program;
    launch.workingFolder = folders.work.path();
    launch.environment = {
        {orvista::quitAfterFirstFrameVariable, "1"},
        {"QT_QPA_PLATFORM", platform.qpa},
        {"DISPLAY", platform.display},
        {"WAYLAND_DISPLAY", ""},
        {"ORVISTA_RUNTIME_DIR", folders.runtime.path()},
        {"XDG_RUNTIME_DIR", folders.runtime.path()},
    };
    return launch;
}

void registerStarts(const Platform& platform) {
    for (const auto& [name, program] :
         {std::pair{"floor", floorProgram}, std::pair{"minimal", minimalProgram},
          std::pair{"samewindow", sameWindowProgram}, std::pair{"orvista", orvistaProgram}}) {
        const std::string benchmarkName = "startup/" + platform.name + "/" + name;
        // Captured as a copy by name: clang 14 cannot capture a structured binding.
        registerWholeRuns(
            benchmarkName,
            [benchmarkName, program = program, platform](benchmark::State& state) {
                timeWholeRuns(state, benchmarkName, warmUpRuns, [&] {
                    const StartFolders folders;
                    return runChild(startLaunch(program, platform, folders));
                });
            },
            repetitions);
    }
}

// Files opened during one start that belong to playing music.
void reportMusicFilesAtStart(const Platform& platform) {
    const std::string strace = findOnPath("strace");
    if (strace.empty()) {
        std::printf("strace is not installed: the check for music files opened at start is "
                    "skipped\n");
        return;
    }
    const StartFolders folders;
    const std::string log = folders.work.path() + "/strace.log";
    ChildLaunch launch = startLaunch(strace, platform, folders);
    launch.arguments = {"-f", "-qq", "-e", "trace=open,openat,openat2", "-o", log, orvistaProgram};
    const ChildRun run = runChild(launch);
    if (!run.exitedCleanly) {
        std::printf("start under strace failed: %s\n", run.failure.c_str());
        return;
    }
    std::ifstream in(log);
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        if (line.find(".sf2") != std::string::npos || line.find(".mid\"") != std::string::npos) {
            std::printf("opened at start: %s\n", line.c_str());
            ++found;
        }
    }
    std::printf("soundfont or tune files opened at start: %d\n", found);
}

// The targets: under X11, what a user waits for, against the minimal program; offscreen,
// against the project's own floor; the memory against the minimal program on both.
constexpr double offscreenTimeVsFloor = 1.10;
constexpr double x11TimeVsMinimal = 1.08;
constexpr double memoryVsMinimal = 1.10;

std::vector<Comparison> comparisonsFor(const std::string& platform, bool x11) {
    const std::string prefix = "startup/" + platform + "/";
    const std::string orvista = prefix + "orvista";
    std::vector<Comparison> all;
    if (x11)
        all.push_back({"start-up time vs minimal, " + platform, orvista, prefix + "minimal", "",
                       "ms", x11TimeVsMinimal});
    else
        all.push_back({"start-up time vs floor, " + platform, orvista, prefix + "floor", "", "ms",
                       offscreenTimeVsFloor});
    all.push_back({"peak memory after start-up vs minimal, " + platform, orvista,
                   prefix + "minimal", "peak_rss_MB", "MB", memoryVsMinimal});
    // For the record, no target: the other floor, the window's content alone, and Orvista's
    // own share.
    if (x11)
        all.push_back(
            {"start-up time vs floor, " + platform, orvista, prefix + "floor", "", "ms", 0});
    else
        all.push_back(
            {"start-up time vs minimal, " + platform, orvista, prefix + "minimal", "", "ms", 0});
    all.push_back({"same window in bare Qt vs floor, " + platform, prefix + "samewindow",
                   prefix + "floor", "", "ms", 0});
    all.push_back(
        {"start-up time vs same window, " + platform, orvista, prefix + "samewindow", "", "ms", 0});
    return all;
}

} // namespace

int main(int argc, char* argv[]) {
    const Platform offscreen{"offscreen", "offscreen", ""};
    reportMusicFilesAtStart(offscreen);
    registerStarts(offscreen);
    std::vector<Comparison> comparisons = comparisonsFor(offscreen.name, false);

    // The X11 verdicts are given either way: without an X server they are not run, which
    // does not hold.
    const std::string x11Name = "xvfb";
    const std::vector<Comparison> x11Comparisons = comparisonsFor(x11Name, true);
    comparisons.insert(comparisons.end(), x11Comparisons.begin(), x11Comparisons.end());
    std::string reason;
    const std::unique_ptr<XvfbServer> xvfb = XvfbServer::start(reason);
    if (xvfb)
        registerStarts({x11Name, "xcb", xvfb->display()});
    else
        std::printf("%s: the start-up runs under X11 are skipped\n", reason.c_str());
    std::fflush(stdout);
    return runWithSummary(argc, argv, comparisons);
}
