#pragma once
// A benchmark of whole child processes, one run to a repetition, each timed by its own clock
// from launch to exit: start-up and the checker, timed by the same rule.

#include "childprocess.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace orvista::bench {

// Times the runs `runOnce` makes, after `warmUps` runs made once for each `warmKey` (before
// its first repetition); the highest peak memory among them goes out as peak_rss_MB.
void timeWholeRuns(benchmark::State& state, const std::string& warmKey, int warmUps,
                   const std::function<ChildRun()>& runOnce);

// `timeOne` registered under `name`, reported by its aggregates alone in milliseconds.
void registerWholeRuns(const std::string& name, std::function<void(benchmark::State&)> timeOne,
                       int repetitions);

} // namespace orvista::bench
