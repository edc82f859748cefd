#pragma once
// One test file taken through the program's press and read by the checker, side by side:
// they must agree on the number of questions, the total a run of answers comes to and the
// result it selects. The same comparison serves the differential fuzz target and the table
// of hand-made cases.

#include "support/recordedview.h"

#include "checker.h"
#include "platform/files/sequentialfiles.h"
#include "runner/testpress.h"
#include "runner/teststate.h"
#include "scorestep.h"
#include "testfile/filenumbers.h"
#include "testfile/formatrules.h"
#include "testfile/testrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cmath>
#include <optional>

namespace orvista::testsupport {

// What the press came to: the score and result it handed on at the first closing record,
// or the score it stood at when the file ended without one.
struct PressOutcome {
    int records = 0; // as the chooser counts them
    qint64 recordsRead = 0;
    bool resultShown = false;
    double total = 0;
    int result = 0;
};

// Remembers the state at the moment the results are shown.
class ResultCatchingView : public RecordedView {
public:
    explicit ResultCatchingView(const TestState& state) : state_(state) {}
    std::optional<TestState> atResults;
    void showResults() override {
        RecordedView::showResults();
        if (!atResults)
            atResults = state_;
    }

private:
    const TestState& state_;
};

// The answer before each press: 0 none, 1 to 3 that option; past the end of `answers`, 0.
inline int answerAt(const QByteArray& answers, qsizetype press) {
    return press < answers.size() ? static_cast<unsigned char>(answers[press]) % 4 : 0;
}

inline PressOutcome takeWithPress(const QString& path, const QByteArray& answers) {
    PressOutcome out;
    SequentialFiles files;
    if (files.openInput(FileNumber::counting, path, EncodingDetection::Lazy) == OpenStatus::Ok)
        out.records = countRecords(*files.input(FileNumber::counting));
    files.close(FileNumber::counting);
    if (files.openInput(FileNumber::test, path) != OpenStatus::Ok)
        return out;
    TestState state;
    state.startTest();
    ResultCatchingView view(state);
    // A press before the end reads a record at least.
    for (qsizetype press = 0; press <= out.records && !files.atEnd(FileNumber::test); ++press) {
        view.select(answerAt(answers, press));
        pressCommand8(state, files, view);
    }
    out.recordsRead = state.recordsRead;
    const TestState& last = view.atResults ? *view.atResults : state;
    out.resultShown = view.atResults.has_value();
    out.total = last.score.toNumber();
    out.result = last.resultNumber();
    return out;
}

// The total the checker's explanation gives for the answers: each scoring record adds the
// score of the answer it counts for, in file order, as the press adds it.
inline double explainedTotal(const QList<ExplainedScreen>& explained, const QByteArray& answers) {
    double total = 0;
    for (const ExplainedScreen& s : explained) {
        if (s.kind == ExplainedScreen::Kind::WrapUp)
            continue;
        const int answer =
            s.kind == ExplainedScreen::Kind::BeforeStart ? ScoreShift::beforeStart : s.number;
        const int option = answerAt(answers, answer);
        if (option != 0)
            total = total + s.scores[static_cast<size_t>(option - 1)];
    }
    return total;
}

// The result the checker's list of totals gives a total: the run that holds it, or the run
// that holds the decimal total it stands for. -1 when no run holds it.
inline int mappedResult(const CheckReport& report, double total) {
    for (const TotalsResult& run : report.totals)
        if (run.from <= total && total <= run.to)
            return run.result;
    const double decimal = fromThousandths(std::llround(total * thousandthsPerPoint));
    const double near = 1e-9 * std::max(1.0, std::fabs(decimal));
    for (const TotalsResult& run : report.totals)
        if (run.from - near <= decimal && decimal <= run.to + near)
            return run.result;
    return -1;
}

// Where the checker's view of the file differs from what the press made of it, or empty.
inline QString disagreement(const QString& path, const QByteArray& answers,
                            const PressOutcome& press) {
    QList<ExplainedScreen> explained;
    CheckOptions options;
    options.explain = [&](const ExplainedScreen& s) { explained.append(s); };
    const CheckReport report = checkTestFile(path, options);
    if (!report.readable)
        return QStringLiteral("the checker cannot read the file: %1").arg(report.readError);
    if (report.recordCount != press.records || report.recordCount != press.recordsRead ||
        report.questionCount != questionCountOf(press.records))
        return QStringLiteral("records: checker %1 (questions %2), chooser %3, press read %4")
            .arg(report.recordCount)
            .arg(report.questionCount)
            .arg(press.records)
            .arg(press.recordsRead);
    if (report.closed != press.resultShown)
        return QStringLiteral("closing record: checker %1, press showed a result %2")
            .arg(report.closed)
            .arg(press.resultShown);
    const double total = explainedTotal(explained, answers);
    // The same additions in the same order give the same double, bit for bit.
    if (total != press.total)
        return QStringLiteral("total: checker %1, press %2")
            .arg(formatNumber(total), formatNumber(press.total));
    if (!press.resultShown)
        return {};
    const int result = selectedResult(total, report.bands);
    if (result != press.result)
        return QStringLiteral("result of %1: checker's limits give %2, press %3")
            .arg(formatNumber(total))
            .arg(result)
            .arg(press.result);
    if (report.totalsKnown && mappedResult(report, total) != press.result)
        return QStringLiteral("result of %1: checker's list of totals gives %2, press %3")
            .arg(formatNumber(total))
            .arg(mappedResult(report, total))
            .arg(press.result);
    return {};
}

inline QString disagreement(const QString& path, const QByteArray& answers) {
    return disagreement(path, answers, takeWithPress(path, answers));
}

} // namespace orvista::testsupport
