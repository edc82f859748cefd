#pragma once
// A benchmark timed inside the benchmark's own process, reported by its aggregates alone in
// milliseconds: the pick and the Save, timed by the same rule.

#include <benchmark/benchmark.h>

#include <utility>

namespace orvista::bench {

template <typename Function>
void registerInProcess(const char* name, Function&& function, int iterations, int repetitions) {
    benchmark::RegisterBenchmark(name, std::forward<Function>(function))
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

} // namespace orvista::bench
