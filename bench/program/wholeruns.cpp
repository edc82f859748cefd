/*
 * Runs child processes as benchmarks, one child to a repetition. registerWholeRuns sets up the
 * manual timing, and timeWholeRuns, called from the registered function, supplies the time that
 * the child run itself reports.
 */
#include "wholeruns.h"

#include <algorithm>
#include <set>
#include <utility>

namespace orvista::bench {

void timeWholeRuns(benchmark::State& state, const std::string& warmKey, int warmUps,
                   const std::function<ChildRun()>& runOnce) {
    // Google Benchmark calls the function once for each repetition: the first warms up.
    static std::set<std::string> warmed;
    // insert tells whether the key is new, and the static set outlives the call, so later
    // repetitions skip the warm-up.
    if (warmed.insert(warmKey).second)
        for (int i = 0; i < warmUps; ++i)
            runOnce();
    double peakMegabytes = 0;
    for (auto _ : state) {
        const ChildRun run = runOnce();
        if (!run.exitedCleanly) {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakMegabytes = std::max(peakMegabytes, run.peakRssMegabytes);
    }
    state.counters["peak_rss_MB"] = peakMegabytes;
}

void registerWholeRuns(const std::string& name, std::function<void(benchmark::State&)> timeOne,
                       int repetitions) {
    // UseManualTime relies on SetIterationTime above; the aggregates include the median that the
    // summary looks for.
    benchmark::RegisterBenchmark(name.c_str(), std::move(timeOne))
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace orvista::bench
