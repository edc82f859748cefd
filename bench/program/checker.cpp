// orvista-check --quiet on a 50 MB test beside wc -l on the same file, whole processes timed
// from launch to exit: the checker should take no more than a small multiple of a plain
// pass over the lines. Beside them, the exact count of the chances of each total at the
// largest work the checker does it for, which must stay under a second.

#include "childprocess.h"
#include "generatedtest.h"
#include "summary.h"
#include "randomtotals.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace orvista;
using namespace orvista::bench;

constexpr qint64 testBytes = 50ll * 1024 * 1024;
constexpr int repetitions = 15;
constexpr int warmUpRuns = 2;
const std::string checkerProgram = ORVISTA_PROGRAM_DIR "/orvista-check";

void timeChild(benchmark::State& state, const ChildLaunch& launch) {
    for (int i = 0; i < warmUpRuns; ++i)
        runChild(launch);
    for (auto _ : state) {
        const ChildRun run = runChild(launch);
        if (!run.exitedCleanly) {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}

// Questions of one shape, as many as bring the exact count's work to its limit.
RandomTotals atTheWorkLimit(double score1, double score2, double score3) {
    RandomTotals probe(RandomTotals::exactWorkLimit * 2);
    RandomTotals totals;
    for (;;) {
        probe.addQuestion(score1, score2, score3);
        if (probe.exactWork() > RandomTotals::exactWorkLimit)
            return totals;
        totals.addQuestion(score1, score2, score3);
    }
}

void exactCount(benchmark::State& state, const RandomTotals& totals) {
    for (auto _ : state) {
        const TotalChances chances = totals.chances();
        if (!chances.exact) {
            state.SkipWithError("the count was not exact");
            return;
        }
        benchmark::DoNotOptimize(chances.chance.data());
    }
    state.counters["questions"] = totals.questions();
    state.counters["work"] = totals.exactWork();
}

} // namespace

int main(int argc, char* argv[]) {
    const ScratchFolder folder;
    const std::string path = folder.path() + "/big.tst";
    if (folder.path().empty() ||
        !writeFile(QString::fromStdString(path), generatedTestOfSize(testBytes))) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    const std::string wc = findOnPath("wc");

    ChildLaunch check{checkerProgram, {"--quiet", path}, {}, folder.path()};
    // The generated test's limits lie far below its totals: findings, so status 1.
    check.expectedStatus = 1;
    const ChildLaunch lines{wc, {"-l", path}, {}, folder.path()};
    for (const auto& timed :
         {std::pair{"checker/orvista_check_quiet", check}, std::pair{"checker/wc_l", lines}})
        benchmark::RegisterBenchmark(
            timed.first, [launch = timed.second](benchmark::State& s) { timeChild(s, launch); })
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);

    // Narrow and wide options: the wider, the more of the table stays in play.
    static const RandomTotals narrow = atTheWorkLimit(0, 1, 2);
    static const RandomTotals wide = atTheWorkLimit(0, 1, 50);
    for (const auto& counted : {std::pair{"checker/exact_count_narrow", &narrow},
                                std::pair{"checker/exact_count_wide", &wide}})
        benchmark::RegisterBenchmark(
            counted.first,
            [totals = counted.second](benchmark::State& s) { exactCount(s, *totals); })
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);

    return runWithSummary(argc, argv,
                          {{"orvista-check --quiet vs wc -l, 50 MB", "checker/orvista_check_quiet",
                            "checker/wc_l", "", "ms", 20},
                           {"exact count at its work limit, narrow options",
                            "checker/exact_count_narrow", "", "", "ms", 1000},
                           {"exact count at its work limit, wide options",
                            "checker/exact_count_wide", "", "", "ms", 1000}});
}
