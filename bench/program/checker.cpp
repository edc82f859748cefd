// orvista-check --quiet on a 50 MB test beside wc -l on the same file, whole processes timed
// from launch to exit: the checker should take no more than a small multiple of a plain
// pass over the lines. --explain beside --quiet on the same file, in time and in peak
// memory, and in memory again on a test four times the size: the explanation is written as
// the file is read, so it costs little more time and no more memory whatever the size.
// Beside them, the exact count of the chances of each total at the largest work the checker
// does it for, which must stay under a second.

#include "childprocess.h"
#include "generatedtest.h"
#include "randomtotals.h"
#include "summary.h"
#include "wholeruns.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

using namespace orvista;
using namespace orvista::bench;

constexpr qint64 testBytes = 50ll * 1024 * 1024;
constexpr qint64 largeTestBytes = 200ll * 1024 * 1024;
constexpr int largeRepetitions = 5;
constexpr double quietVsWc = 5;
constexpr double explainVsQuiet = 1.5;
constexpr double explainMemoryVsQuiet = 1.2;
constexpr int repetitions = 15;
constexpr int warmUpRuns = 2;
const std::string checkerProgram = ORVISTA_PROGRAM_DIR "/orvista-check";

void registerChild(const std::string& name, const ChildLaunch& launch, int runs) {
    registerWholeRuns(
        name,
        [name, launch](benchmark::State& state) {
            timeWholeRuns(state, name, warmUpRuns, [&launch] { return runChild(launch); });
        },
        runs);
}

// The generated tests' limits lie far below their totals: findings, so status 1.
ChildLaunch checkerRun(const std::string& option, const std::string& path,
                       const std::string& folder) {
    ChildLaunch check{checkerProgram, {option, path}, {}, folder};
    check.expectedStatus = 1;
    return check;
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
    const std::string largePath = folder.path() + "/large.tst";
    if (folder.path().empty() ||
        !writeGeneratedTestOfSize(QString::fromStdString(path), testBytes) ||
        !writeGeneratedTestOfSize(QString::fromStdString(largePath), largeTestBytes)) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    const std::string wc = findOnPath("wc");

    registerChild("checker/orvista_check_quiet", checkerRun("--quiet", path, folder.path()),
                  repetitions);
    registerChild("checker/orvista_check_explain", checkerRun("--explain", path, folder.path()),
                  repetitions);
    registerChild("checker/wc_l", {wc, {"-l", path}, {}, folder.path()}, repetitions);
    registerChild("checker/orvista_check_quiet_200MB",
                  checkerRun("--quiet", largePath, folder.path()), largeRepetitions);
    registerChild("checker/orvista_check_explain_200MB",
                  checkerRun("--explain", largePath, folder.path()), largeRepetitions);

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

    return runWithSummary(
        argc, argv,
        {{"orvista-check --quiet vs wc -l, 50 MB", "checker/orvista_check_quiet", "checker/wc_l",
          "", "ms", quietVsWc},
         {"orvista-check --explain vs --quiet, 50 MB", "checker/orvista_check_explain",
          "checker/orvista_check_quiet", "", "ms", explainVsQuiet},
         {"peak memory, --explain vs --quiet, 50 MB", "checker/orvista_check_explain",
          "checker/orvista_check_quiet", "peak_rss_MB", "MB", explainMemoryVsQuiet},
         {"peak memory, --explain vs --quiet, 200 MB", "checker/orvista_check_explain_200MB",
          "checker/orvista_check_quiet_200MB", "peak_rss_MB", "MB", explainMemoryVsQuiet},
         {"exact count at its work limit, narrow options", "checker/exact_count_narrow", "", "",
          "ms", 1000},
         {"exact count at its work limit, wide options", "checker/exact_count_wide", "", "", "ms",
          1000}});
}
