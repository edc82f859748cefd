#pragma once
// Runs a program as a child process and takes the whole-process figures a start-up
// benchmark needs: wall time from launch to exit and the child's peak resident memory.

#include <string>
#include <utility>
#include <vector>

namespace orvista::bench {

// What to start a child with: the program, its arguments, environment and folder.
struct ChildLaunch {
    std::string program;
    std::vector<std::string> arguments;
    // Set over the benchmark's own environment; an empty value removes the variable.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string workingFolder;
    int expectedStatus = 0; // the exit status of a clean run
};

struct ChildRun {
    bool exitedCleanly = false; // ran and exited with status 0
    double seconds = 0;
    double peakRssMegabytes = 0;
    std::string failure; // why it did not exit cleanly, with the end of its error output
};

ChildRun runChild(const ChildLaunch& launch);

// A new folder under `parent` (the system's temporary folder when empty), removed with
// everything in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& parent = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The full path of a program found on PATH, or empty.
std::string findOnPath(const std::string& name);

} // namespace orvista::bench
