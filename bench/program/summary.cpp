/*
 * Keeps one set of figures for each benchmark name while Google Benchmark runs, then judges the
 * comparisons by them. runWithSummary passes the flags to the library and runs the benchmarks
 * through SummaryReporter, whose ReportRuns fills the maps of figures and errors; summarize reads
 * those maps once the runs are over. Benchmarks must therefore be registered before runWithSummary
 * is called, and under the very names the comparisons use. The verdicts end up in the exit code.
 */
#include "summary.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace orvista::bench {

namespace {

// Time is held in seconds whatever unit the benchmark reports in. Once isMedian is set, single
// runs no longer replace the figures.
struct Figures {
    double seconds = 0;
    std::map<std::string, double> counters;
    bool isMedian = false;
};

// The console table as usual, and the medians kept (a single run where there are none).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours go to a terminal alone, so output sent to a file or a pipe has no escape codes in
    // it.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A failed run gives no figure; its message is kept for the NOT RUN line.
            if (run.error_occurred) {
                errors_[run.run_name.function_name] = run.error_message;
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            // function_name is the name as registered, without what the library appends, such as
            // /iterations:1, so it can be looked up by Comparison::measured and reference.
            Figures& figures = figures_[run.run_name.function_name];
            // Single runs of 10, 12 and 11 ms replace one another until their median, 11, takes
            // the place for good.
            if (figures.isMedian && !median)
                continue;
            figures.isMedian = median;
            // The adjusted time is in the run's own unit and the multiplier is that unit's count
            // per second: 250 ms / 1000 = 0.25 s.
            figures.seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            figures.counters.clear();
            for (const auto& [name, counter] : run.counters)
                figures.counters[name] = counter.value;
        }
    }

    // Prints one line per comparison; false when one misses its target.
    bool summarize(const std::vector<Comparison>& comparisons) const {
        std::printf("\nMedians and ratios\n");
        bool met = true;
        for (const Comparison& c : comparisons) {
            if (c.reference.empty()) {
                // The call stands before met, or && would skip it, and its printed line, after the
                // first miss.
                met = summarizeAlone(c) && met;
                continue;
            }
            const Figures* measured = find(c.measured);
            const Figures* reference = find(c.reference);
            if (!measured || !reference) {
                // A verdict that could not be given does not hold.
                std::printf("  %-50s NOT RUN (%s)\n", c.label.c_str(),
                            whyMissing(measured ? c.reference : c.measured).c_str());
                met = false;
                continue;
            }
            const double a = value(*measured, c);
            const double b = value(*reference, c);
            // A reference of zero gives ratio 0, which would pass as a low ratio, so the verdict
            // below asks for b > 0 as well. For example, 110 ms against 100 ms is 1.100 and misses
            // a target of 1.08.
            const double ratio = b > 0 ? a / b : 0;
            std::printf("  %-50s %10.3f %-2s vs %10.3f %-2s  ratio %.3f", c.label.c_str(), a,
                        c.unit.c_str(), b, c.unit.c_str(), ratio);
            // A target of 0 marks a comparison printed for the record, with no effect on the
            // result.
            if (c.target > 0) {
                const bool ok = b > 0 && ratio <= c.target;
                met = met && ok;
                std::printf(" (target <= %.2f) %s", c.target, ok ? "ok" : "MISSED");
            }
            std::printf("\n");
        }
        std::fflush(stdout);
        return met;
    }

private:
    // Here the target is a limit in the comparison's own unit, not a ratio: 1000 with "ms" passes
    // up to one second.
    bool summarizeAlone(const Comparison& c) const {
        const Figures* measured = find(c.measured);
        if (!measured) {
            std::printf("  %-50s NOT RUN (%s)\n", c.label.c_str(), whyMissing(c.measured).c_str());
            return false;
        }
        const double a = value(*measured, c);
        const bool ok = a <= c.target;
        std::printf("  %-50s %10.3f %-2s (target <= %.0f %s) %s\n", c.label.c_str(), a,
                    c.unit.c_str(), c.target, c.unit.c_str(), ok ? "ok" : "MISSED");
        return ok;
    }

    const Figures* find(const std::string& name) const {
        const auto it = figures_.find(name);
        return it == figures_.end() ? nullptr : &it->second;
    }

    std::string whyMissing(const std::string& name) const {
        const auto it = errors_.find(name);
        return it == errors_.end() ? name + " not registered or filtered out" : it->second;
    }

    // A counter is returned as it stands, its unit being a mere label; wall time is scaled, so
    // 0.25 s becomes 250 for "ms".
    static double value(const Figures& f, const Comparison& c) {
        if (!c.counter.empty()) {
            const auto it = f.counters.find(c.counter);
            return it == f.counters.end() ? 0 : it->second;
        }
        if (c.unit == "ms")
            return f.seconds * 1e3;
        if (c.unit == "us")
            return f.seconds * 1e6;
        return f.seconds;
    }

    std::map<std::string, Figures> figures_;
    std::map<std::string, std::string> errors_;
};

} // namespace

int runWithSummary(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    // Defaults first, so that the same flag given on the command line wins.
    std::vector<char*> arguments{argv[0]};
    // The library takes char pointers, so the flag is a writable array and not a literal.
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(interleaving);
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    // Counted before the closing null is added, as argc leaves out the null that ends argv.
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    benchmark::Initialize(&count, arguments.data());
    // Initialize has removed the flags it knows; anything left over ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = reporter.summarize(comparisons);
    benchmark::Shutdown();
    return met ? 0 : 1;
}

} // namespace orvista::bench
