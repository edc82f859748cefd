// One press of the big button on a test of 100,000 questions against one on a test of two.
// A press reads one record and the question count, so its time must not grow with the size
// of the file. Timed through the runner alone over a plain view, and through the real main
// window offscreen with the repaint the user waits for; the first press of a test (header
// and question 1) and a press in the middle of the test. Then a file that is no test, one
// long run of letters in two fields: through the window, its press must stay within a bound
// of what reading the fields costs, whatever the boxes are given to lay out and draw, and
// within 20 ms.

#include "support/recordedview.h"

#include "app/program.h"
#include "generatedtest.h"
#include "runner/testpress.h"
#include "summary.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"
#include "testfile/testrecord.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace orvista;
using namespace orvista::bench;
using testsupport::RecordedView;

constexpr int smallQuestions = 2;
constexpr int bigQuestions = 100000;
constexpr int repetitions = 15;
// A press that depended on the size of the file would take many times as long on the large
// one; the margin is what the medians of a cold press move by on a busy machine.
constexpr double sameWithinNoise = 1.2;
constexpr int firstPressIterations = 200;
// More than the processor's own caches hold.
constexpr size_t cacheSweepBytes = 8 * 1024 * 1024;
constexpr int chosenOption = 2;
// A megabyte without a break, which the question box once took minutes to lay out. The boxes
// hold its first textCapacity characters, broken anywhere since there is nowhere else to break
// them, so that its layout grows with its length alone and the press is a short wait.
constexpr qint64 longRunBytes = 1024 * 1024;
constexpr int longRunIterations = 20;
constexpr double drawnWithinReading = 200;
constexpr double longRunPressMicroseconds = 20000;

// What a press is made on: the numbered files and the test state it works with, and how
// the user's side of it is done.
struct PressSubject {
    SequentialFiles& files;
    TestState& state;
    std::function<void()> testOpened;
    std::function<void()> chooseOption;
    std::function<void()> press;
};

struct TestFile {
    QString path;
    int questions;
};

// As the chooser leaves it: the count in "tempa" (written once per run of a benchmark, since
// it stays the same) and the test open under number 1.
void writeCount(PressSubject& subject, const TestFile& test) {
    QuestionCountFile::write(subject.files, test.questions);
}

void openTest(PressSubject& subject, const TestFile& test) {
    subject.files.close(FileNumber::test);
    subject.files.openInput(FileNumber::test, test.path);
    subject.testOpened();
}

// Every press is timed from the same cold start, as after the user's pause to read and
// answer: otherwise what the setup between presses leaves in the caches (opening a large
// file fills its read buffer; the two-question test is opened again for every press in its
// middle) would weigh on one file and not on the other.
void sweepCaches() {
    static std::vector<char> sweep(cacheSweepBytes);
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::DoNotOptimize(sweep.data());
}

void timeFirstPress(benchmark::State& state, PressSubject& subject, const TestFile& test) {
    writeCount(subject, test);
    for (auto _ : state) {
        state.PauseTiming();
        openTest(subject, test);
        subject.chooseOption();
        sweepCaches();
        state.ResumeTiming();
        subject.press();
    }
}

// Opens the test and reads up to the middle, so that the next press shows question `next`.
void goToMiddle(PressSubject& subject, const TestFile& test, int& next) {
    openTest(subject, test);
    subject.press(); // header and question 1
    next = std::max(2, test.questions / 2);
    TestRecord skipped;
    for (int question = 2; question < next; ++question) {
        readRecord(subject.files, FileNumber::test, skipped);
        ++subject.state.recordsRead;
    }
}

void timeMiddlePress(benchmark::State& state, PressSubject& subject, const TestFile& test) {
    writeCount(subject, test);
    int next = 0;
    goToMiddle(subject, test, next);
    for (auto _ : state) {
        state.PauseTiming();
        if (next > test.questions)
            goToMiddle(subject, test, next);
        subject.chooseOption();
        sweepCaches();
        state.ResumeTiming();
        subject.press();
        ++next;
    }
}

void registerPresses(const std::string& through, PressSubject& subject, const TestFile& test) {
    const std::string size = std::to_string(test.questions) + "_questions";
    benchmark::RegisterBenchmark(
        ("press/" + through + "/first/" + size).c_str(),
        [&subject, test](benchmark::State& state) { timeFirstPress(state, subject, test); })
        ->Iterations(firstPressIterations)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        ("press/" + through + "/middle/" + size).c_str(),
        [&subject, test](benchmark::State& state) { timeMiddlePress(state, subject, test); })
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

// The first press alone: the file has one record, so there is no middle to it.
void registerLongRunPress(const std::string& through, PressSubject& subject, const TestFile& test) {
    benchmark::RegisterBenchmark(
        ("press/" + through + "/first/long_run").c_str(),
        [&subject, test](benchmark::State& state) { timeFirstPress(state, subject, test); })
        ->Iterations(longRunIterations)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

std::vector<Comparison> comparisons() {
    std::vector<Comparison> all;
    const std::string big = std::to_string(bigQuestions) + "_questions";
    const std::string small = std::to_string(smallQuestions) + "_questions";
    for (const std::string through : {"runner", "window"}) {
        for (const std::string when : {"first", "middle"}) {
            const std::string prefix = "press/" + through + "/" + when + "/";
            all.push_back({when + " press, " + through + ", " + big + " vs " + small, prefix + big,
                           prefix + small, "", "us", sameWithinNoise});
        }
    }
    all.push_back({"first press, long run, window vs runner", "press/window/first/long_run",
                   "press/runner/first/long_run", "", "us", drawnWithinReading});
    all.push_back({"first press, long run, window", "press/window/first/long_run", "", "", "us",
                   longRunPressMicroseconds});
    return all;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // The lock of this run's own copy, and "tempa" in the current folder.
    qputenv("ORVISTA_RUNTIME_DIR", folder.path().toLocal8Bit());
    QDir::setCurrent(folder.path());
    QApplication app(argc, argv);

    const TestFile small{folder.filePath(QStringLiteral("small.tst")), smallQuestions};
    const TestFile big{folder.filePath(QStringLiteral("big.tst")), bigQuestions};
    // Counted as the chooser counts it: one record, cut short.
    const TestFile longRun{folder.filePath(QStringLiteral("long.tst")), -2};
    if (!writeFile(small.path, generatedTest(small.questions)) ||
        !writeFile(big.path, generatedTest(big.questions)) ||
        !writeFile(longRun.path,
                   QByteArray(longRunBytes / 2, 'x') + ',' + QByteArray(longRunBytes / 2, 'y'))) {
        std::fprintf(stderr, "cannot write the test files in %s\n", qPrintable(folder.path()));
        return 1;
    }

    SequentialFiles files;
    TestState testState;
    RecordedView view; // the controls of the main window as plain values
    PressSubject runner{files, testState, [&] { testState.startTest(); },
                        [&] { view.select(chosenOption); },
                        [&] { pressCommand8(testState, files, view); }};

    Program program;
    program.start();
    Form1& form1 = program.form1();
    QCoreApplication::processEvents();
    // What must wait until it is used: the results window's font menu, and the soundfont.
    std::printf("after start-up: results window loaded: %s; soundfont looked up: %s\n",
                program.results().isLoaded() ? "yes" : "no",
                program.media().soundfont().isEmpty() ? "no" : "yes");
    PressSubject window{program.files(), form1.testState(), [&] { form1.testOpened(); },
                        [&] {
                            form1.Check2->setChecked(true);
                            QCoreApplication::processEvents();
                        },
                        [&] {
                            form1.Command8_Click();
                            QCoreApplication::processEvents();
                        }};

    for (const TestFile* test : {&small, &big}) {
        registerPresses("runner", runner, *test);
        registerPresses("window", window, *test);
    }
    registerLongRunPress("runner", runner, longRun);
    registerLongRunPress("window", window, longRun);
    return runWithSummary(argc, argv, comparisons());
}
