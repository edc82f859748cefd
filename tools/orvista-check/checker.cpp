/*
 * Checks one test file and gathers the outcome in a CheckReport. The file is opened, scanned once
 * into a TestScan, and the scan's facts are copied to the report; problems go through a
 * FindingList tied to that same report. Only a test with a header and a closing record goes on to
 * the limits, the reachable totals and the odds of random answers, in that order, because the odds
 * look at the totals already found. Findings carry byte offsets until the end, when a second pass
 * turns them into lines and columns. Result 0 stands throughout for a total that selects nothing.
 */
#include "checker.h"

#include "findinglist.h"
#include "platform/files/inputfile.h"
#include "reachabletotals.h"
#include "roundedtotals.h"
#include "testfile/scorebands.h"
#include "testfile/testrecord.h"
#include "testscan.h"
#include "textpositions.h"
#include "wording.h"

#include <algorithm>
#include <memory>

namespace orvista {

namespace {

// Null when the file cannot be opened; the report is then already marked unreadable with the
// reason, and the caller can return it as it is.
std::unique_ptr<InputFile> openTestFile(const QString& path, CheckReport& report) {
    OpenStatus status = OpenStatus::Failed;
    // The encoding is looked for when a field first needs it, as the program would find it
    // at the open.
    auto in = InputFile::open(path, status, EncodingDetection::Lazy, checkerReadBuffer);
    if (!in) {
        report.readable = false;
        report.readError =
            status == OpenStatus::NotFound ? QStringLiteral("файл не найден") : describe(status);
    }
    return in;
}

// Called before the check for a read error, so after a failed read these fields hold what the scan
// had gathered by then.
void describeRecords(const TestScan& scan, CheckReport& report) {
    report.recordCount = scan.records;
    report.questionCount = questionCountOf(scan.records);
    report.layout = scan.layout;
    report.closed = scan.closed;
    report.bands = scan.bands;
    for (int i = 0; i < 4; ++i)
        report.resultTexts[i] = scan.resultTexts[i];
}

// False when the file lacks what a result needs, a header and a closing record.
bool checkRecordOrder(const TestScan& scan, FindingList& findings) {
    // An empty file gets this one finding and no more; going on would also report the missing
    // header and closing record. The offset -1 means that the finding has no place in the file.
    if (scan.records == 0) {
        findings.add(-1, QStringLiteral("файл пуст"));
        return false;
    }
    if (scan.headerOffset < 0)
        findings.add(0, QStringLiteral("нет заголовка «Ответ»: границы баллов не заданы"));
    if (!scan.closed)
        findings.add(-1, QStringLiteral("нет итоговой записи «Теперь можно нажать Ответ»: "
                                        "результат не будет показан"));
    if (scan.recordsAfterClosing > 0)
        findings.add(scan.firstAfterClosing, [&] {
            return QStringLiteral("после итоговой записи есть ещё записи (%1): программа прочтёт "
                                  "их уже после показа результата")
                .arg(scan.recordsAfterClosing);
        });
    // Records after the closing one are reported but do not stop the checks, since the limits and
    // scores are still there to work with.
    return scan.headerOffset >= 0 && scan.closed;
}

void checkLimits(const TestScan& scan, FindingList& findings) {
    const ScoreBands& b = scan.bands;
    // Equal neighbours are allowed within a band but not between bands: 0, 0, 5, 5, 9 is in order,
    // while 0, 5, 5, 6, 9 is not, as field 4 has to be below field 5. Limits out of order are
    // reported and the totals are still mapped with them.
    if (!limitsAscending(b))
        findings.add(scan.headerOffset, [&] {
            return QStringLiteral("границы баллов не по возрастанию (нужно: поле 3 ≤ поле 4 "
                                  "< поле 5 ≤ поле 6 < поле 7): %1, %2, %3, %4, %5")
                .arg(formatNumber(b.band1Upper), formatNumber(b.band2Lower),
                     formatNumber(b.band2Upper), formatNumber(b.band3Lower),
                     formatNumber(b.band3Upper));
        });
}

QString programsChoice(int result) {
    return result == 0 ? QStringLiteral("программа не выберет ни одного результата")
                       : QStringLiteral("программа выберет результат %1").arg(result);
}

QString bandsChoice(double total, int result) {
    return result == 0
               ? QStringLiteral("сумма %1 по границам не даёт ни одного").arg(formatNumber(total))
               : QStringLiteral("сумма %1 по границам даёт результат %2")
                     .arg(formatNumber(total))
                     .arg(result);
}

// Totals that the program's sum of fractional scores takes just across a limit.
void reportFlips(const QList<RoundedFlip>& flips, FindingList& findings) {
    // Each flip holds the same total twice, as decimal arithmetic gives it and as the program's
    // sum does, with the result each selects. In binary doubles 0.1 + 0.2 comes out slightly above
    // 0.3, so a limit of exactly 0.3 can part the two.
    for (const RoundedFlip& f : flips)
        findings.add(-1, [&] {
            return QStringLiteral("сумма %1 в программе выходит %2 (дробные баллы складываются с "
                                  "округлением): %3, хотя %4")
                .arg(formatNumber(f.decimal), formatNumber(f.program),
                     programsChoice(f.programResult), bandsChoice(f.decimal, f.decimalResult));
        });
}

// Where the program's rounding could not be followed, a limit that is itself a reachable
// total is where it may matter.
void reportUnfollowedRounding(const CheckReport& report, double step, FindingList& findings) {
    for (const double limit : limitsOf(report.bands)) {
        // A limit matters only if someone can land on it: it has to lie within one of the ranges,
        // ends included, and on a step counted from where that range starts.
        const bool reached =
            std::any_of(report.totals.begin(), report.totals.end(), [&](const TotalsResult& t) {
                return limit >= t.from && limit <= t.to && isTotalOnStep(limit, t.from, step);
            });
        if (reached) {
            findings.add(-1, [&] {
                return QStringLiteral("граница %1 — сумма, которую можно набрать, а дробные баллы "
                                      "программа складывает с округлением, и для этого теста его "
                                      "не проследить: сумма может выйти чуть меньше границы и "
                                      "выбрать другой результат")
                    .arg(formatNumber(limit));
            });
            // One such limit is enough: the warning is about the test as a whole, so further
            // limits would only repeat it.
            return;
        }
    }
}

// Every total a person can reach, with the result each selects.
void mapReachableTotals(const TestScan& scan, CheckReport& report, FindingList& findings) {
    const ReachableTotals& reachable = scan.totals.reachable();
    report.minimumTotal = reachable.minimum();
    report.maximumTotal = reachable.maximum();
    const auto ranges = reachable.ranges();
    // Without ranges the minimum and maximum stay in the report, but totalsKnown is not set here
    // and no result is called unreachable.
    if (!ranges)
        return;
    report.totalsKnown = true;
    const RoundedTotals& rounded = scan.totals.roundedReachable();
    // The program's own sums are preferred when scores round and the sums could be followed.
    // Otherwise the exact ranges are used, and if rounding was involved but given up on, the
    // limits it may affect are pointed out instead.
    if (scan.totals.rounds() && !rounded.gaveUp()) {
        QList<RoundedFlip> flips;
        report.totals =
            roundedTotalsByResult(rounded.totals(), reachable.step(), scan.bands, flips);
        // Replaces the exact ends set above with those of the program's sums, so that they agree
        // with the ranges. This relies on the totals being in ascending order and not empty.
        report.minimumTotal = rounded.totals().front().first;
        report.maximumTotal = rounded.totals().back().first;
        reportFlips(flips, findings);
    } else {
        report.totals = totalsByResult(*ranges, reachable.step(), scan.bands);
        if (scan.totals.rounds())
            reportUnfollowedRounding(report, reachable.step(), findings);
    }

    // Indexed by result, 0 to 4. If the ranges select 1, 0 and 3, the range for 0 gets its own
    // finding in this loop, and the loop after it reports 2 and 4.
    bool selected[5] = {};
    for (const TotalsResult& t : report.totals) {
        selected[t.result] = true;
        if (t.result == 0)
            findings.add(-1, [&] {
                return QStringLiteral("суммы %1 не выбирают ни одного результата: программа "
                                      "покажет «Теперь можно нажать Ответ»")
                    .arg(t.from == t.to ? formatNumber(t.from)
                                        : QStringLiteral("от %1 до %2")
                                              .arg(formatNumber(t.from), formatNumber(t.to)));
            });
    }
    // Starts at 1, because a missing result 0 is what a good test should have.
    for (int r = 1; r <= 4; ++r)
        if (!selected[r])
            findings.add(
                -1, QStringLiteral("результат %1 не выбирается ни при какой сумме баллов").arg(r));
}

// The share of each result among random answers, from the program's own sums.
std::array<double, 5> roundedShares(const RoundedTotals& rounded, const ScoreBands& bands) {
    // The braces set all five shares to zero, which the sums below need. Several totals may select
    // one result: chances of 0.25 and 0.5 that both lead to result 1 make shares[1] 0.75. Index 0
    // collects the chance of getting no result.
    std::array<double, 5> shares{};
    for (const auto& [total, chance] : rounded.totals())
        shares[static_cast<size_t>(selectedResult(total, bands))] += chance;
    return shares;
}

// How often each result comes up when every question is answered at random.
void mapRandomAnswers(TestScan& scan, CheckReport& report, FindingList& findings) {
    const RandomTotals& random = scan.totals.random();
    const RoundedTotals& rounded = scan.totals.roundedRandom();
    // Tells runCheckCommand() that a map can be drawn.
    report.sharesKnown = true;
    report.scoredQuestions = random.questions();
    report.chances = random.chances();
    // The rounding of random sums is followed separately from that of the reachable totals, so one
    // may have been given up on and the other not. When it was, the shares come from the exact
    // chances.
    report.shares = scan.totals.rounds() && !rounded.gaveUp()
                        ? roundedShares(rounded, scan.bands)
                        : resultShares(report.chances, scan.bands);
    // Each result gets at most one finding here, for being too rare or too common. With the totals
    // unknown every result counts as reachable, so one with a share of zero is reported as rare
    // rather than passed over.
    for (int r = 1; r <= 4; ++r) {
        const double share = report.shares[static_cast<size_t>(r)];
        // A result no total selects has its finding already.
        const bool reachable = !report.totalsKnown ||
                               std::any_of(report.totals.begin(), report.totals.end(),
                                           [&](const TotalsResult& t) { return t.result == r; });
        if (reachable && share < rareShare)
            findings.add(-1, [&] {
                return QStringLiteral("результат %1 почти никому не выпадет: %2 при случайных "
                                      "ответах")
                    .arg(r)
                    .arg(percentText(share));
            });
        else if (share > commonShare)
            findings.add(-1, [&] {
                return QStringLiteral("результат %1 выпадет почти всем: %2 при случайных ответах")
                    .arg(r)
                    .arg(percentText(share));
            });
    }
}

// Lines and columns for the findings, in one pass over the file.
void locate(const QString& path, InputFile& in, CheckReport& report) {
    // Findings without a place are put in as well, so that the positions that come back line up
    // with the findings by index.
    QList<qint64> offsets;
    for (const Finding& f : report.findings)
        offsets.append(f.offset);
    // Saves reading the file again when no finding has a place, which includes having no findings
    // at all.
    if (std::all_of(offsets.begin(), offsets.end(), [](qint64 o) { return o < 0; }))
        return;
    const QList<TextPosition> at = positionsOf(path, in.encoding(), offsets);
    qsizetype i = 0;
    for (Finding& f : report.findings) {
        // Line and column 0 mark a finding about the file as a whole. The index moves on for these
        // too, or later findings would get their neighbours' positions.
        f.line = f.offset < 0 ? 0 : at[i].line;
        f.column = f.offset < 0 ? 0 : at[i].column;
        ++i;
    }
}

} // namespace

CheckReport checkTestFile(const QString& path, const CheckOptions& options) {
    CheckReport report;
    const std::unique_ptr<InputFile> in = openTestFile(path, report);
    if (!in)
        return report;
    // Made before the scan, which already adds findings of its own.
    FindingList findings(report);
    TestScan scan = scanTest(path, *in, findings, options.explain);
    describeRecords(scan, report);
    // Stops before the order of records is judged: a file cut short by a read error would be
    // blamed for lacking a closing record it may well have.
    if (in->readFailed()) {
        report.readable = false;
        report.readError = QStringLiteral("ошибка чтения файла");
        return report;
    }
    if (checkRecordOrder(scan, findings)) {
        checkLimits(scan, findings);
        // Has to come before the random answers, which read totalsKnown and the totals to leave
        // out results already reported as never selected.
        mapReachableTotals(scan, report, findings);
        mapRandomAnswers(scan, report, findings);
    }
    // Runs after the last finding is added, and also for a test without a header or closing
    // record, whose findings need their lines just the same.
    locate(path, *in, report);
    return report;
}

} // namespace orvista
