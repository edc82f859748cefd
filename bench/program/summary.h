#pragma once
// Runs the registered benchmarks and ends with a summary: for each comparison, the medians
// of a measured benchmark and of its reference, their ratio and whether it meets its target.

#include <string>
#include <vector>

namespace orvista::bench {

struct Comparison {
    std::string label;
    std::string measured;  // benchmark names as registered
    std::string reference; // empty: the measured figure itself is held against the target
    std::string counter;   // a user counter, or empty for the wall time
    std::string unit;      // "ms", "us" or, for a counter, the counter's own unit
    double target;         // the highest ratio (or figure) that passes
};

// Benchmark flags on the command line are honoured; repetitions are interleaved at random
// unless the command line says otherwise, so drift on a busy machine falls on all alike.
// Returns 0 when every comparison was made and meets its target, 1 otherwise: one that could
// not be made (a benchmark skipped, filtered out or without its X server) does not hold.
int runWithSummary(int argc, char** argv, const std::vector<Comparison>& comparisons);

} // namespace orvista::bench
