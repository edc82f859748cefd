// A whole test taken from arbitrary bytes: the test file, what "tempa" holds and the answers
// all come from the input. Every press must return, leave the screen in a state the runner
// can produce, and read the file to its end in as many records as the chooser counted.
//
// Input layout (missing bytes count as 0):
//   byte 0   what "tempa" holds (value % 4): 0 the file's question count, written as the
//            chooser writes it; 1 no "tempa" at all; 2 the count in byte 2 (a signed byte);
//            3 the raw bytes of the garbage part
//   byte 1   length of the answers part, taken from the end of the input
//   byte 2   see byte 0; for 3 the length of the garbage part, which stands before the answers
//   then     the test file, the garbage part, the answers part
// Each answer byte is what the user does before one press: bits 0-1 select an option (0
// leaves the screen as it is, 1 to 3 select that option); bit 2 set picks another file in
// the chooser meanwhile, which rewrites "tempa" with the count (byte >> 3) - 16. When the
// answers run out, nothing more is done.
//
// The press uses the clipboard only through the view, so neither a QGuiApplication nor a
// QCoreApplication is needed. The results window is not modelled: showing it only counts.

#include "platform/files/sequentialfiles.h"
#include "runner/testpress.h"
#include "runner/teststate.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"
#include "testfile/testrecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace orvista;

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "test run fault: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds)
        fault(what);
}

enum class CountFile { Counted, Absent, Given, Garbage };

struct Input {
    CountFile countFile = CountFile::Counted;
    int givenCount = 0;
    QByteArray test;
    QByteArray garbage;
    QByteArray answers;
};

Input split(const uint8_t* data, size_t size) {
    const auto byteAt = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
    Input input;
    input.countFile = static_cast<CountFile>(byteAt(0) % 4);
    input.givenCount = static_cast<int8_t>(byteAt(2));
    const char* rest = reinterpret_cast<const char*>(data) + std::min<size_t>(size, 3);
    size_t left = size > 3 ? size - 3 : 0;
    const size_t answers = std::min<size_t>(byteAt(1), left);
    left -= answers;
    const size_t garbage =
        input.countFile == CountFile::Garbage ? std::min<size_t>(byteAt(2), left) : 0;
    left -= garbage;
    input.test = QByteArray(rest, qsizetype(left));
    input.garbage = QByteArray(rest + left, qsizetype(garbage));
    input.answers = QByteArray(rest + left + garbage, qsizetype(answers));
    return input;
}

// Everything on the main window that a press may touch.
struct Screen {
    QString caption;
    QString text;
    std::array<QString, 3> optionCaptions;
    std::array<bool, 3> selected{};
    std::array<double, 4> fill{}; // left, top, width, height
    QString clipboard;
    int resultsShown = 0;

    bool operator==(const Screen&) const = default;
};

class FuzzView : public TestView {
public:
    explicit FuzzView(const TestState& state) : state_(state) {}

    Screen screen;
    std::vector<double> placedWidths; // every fill placed, in order
    bool questionShown = false;       // the options got captions during the press

    // 0 leaves the screen as it is.
    void select(int option) {
        if (option == 0)
            return;
        for (int i = 1; i <= 3; ++i)
            screen.selected[size_t(i - 1)] = i == option; // the options exclude one another
    }

    void setCommand8Caption(const QString& caption) override { screen.caption = caption; }
    QString text1() const override { return screen.text; }
    void setText1(const QString& text) override { screen.text = text; }
    void setOptionCaption(int option, const QString& caption) override {
        check(option >= 1 && option <= 3, "option number");
        screen.optionCaptions[size_t(option - 1)] = caption;
        questionShown = true;
    }
    bool isOptionSelected(int option) const override {
        check(option >= 1 && option <= 3, "option number");
        return screen.selected[size_t(option - 1)];
    }
    void clearOption(int option) override {
        check(option >= 1 && option <= 3, "option number");
        screen.selected[size_t(option - 1)] = false;
    }
    void placeFill(double left, double top, double width, double height) override {
        check(left == 0 && top == 0 && height == fillHeight, "fill placed at 0, 0, full height");
        // What lies beyond the strip's right edge is cut off when drawn; a width that is not
        // a number or below 0 could not be drawn at all.
        check(std::isfinite(width) && width >= 0, "fill width not below 0 and finite");
        screen.fill = {left, top, width, height};
        placedWidths.push_back(width);
    }
    void setClipboardText(const QString& text) override { screen.clipboard = text; }
    void showResults() override {
        const std::array<QString, 5> handedOn = {
            state_.resultText1.toText(), state_.resultText2.toText(), state_.resultText3.toText(),
            state_.resultText4.toText(), closingMarker};
        check(std::find(handedOn.begin(), handedOn.end(), screen.clipboard) != handedOn.end(),
              "the result handed on is a result text or the closing marker");
        ++screen.resultsShown;
    }

private:
    const TestState& state_;
};

bool sameState(const TestState& a, const TestState& b) {
    return a.lastRecord.fields == b.lastRecord.fields && a.recordsRead == b.recordsRead &&
           a.questionTotal == b.questionTotal && a.progress == b.progress && a.score == b.score &&
           a.band1Upper == b.band1Upper && a.band2Lower == b.band2Lower &&
           a.band2Upper == b.band2Upper && a.band3Lower == b.band3Lower &&
           a.band3Upper == b.band3Upper && a.resultText1 == b.resultText1 &&
           a.resultText2 == b.resultText2 && a.resultText3 == b.resultText3 &&
           a.resultText4 == b.resultText4;
}

// The progress each record read gives, where "tempa" holds a known count (nullopt: absent).
// Returns nullopt when the fill is not placed for that record.
class ProgressOracle {
public:
    explicit ProgressOracle(std::optional<int> count) : count_(count) {}
    void countChanged(int count) { count_ = count; }

    std::optional<double> widthAfter(qint64 recordsRead) {
        if (!count_)
            return progress_ = 50; // the total grows by 2 with every record read: r × 100 / 2r
        const double total = double(*count_) + 2;
        if (total != 0)
            progress_ = double(recordsRead) * 100 / total;
        if (progress_ < 0)
            return std::nullopt;
        return progress_;
    }

private:
    std::optional<int> count_;
    double progress_ = 0;
};

// "tempa" is a bare name and resolves against the current folder, so each input runs in a
// private folder made once per process. The fuzzer's own folder is current again between
// inputs, where it reads and writes corpus paths that may be relative.
class Scratch {
public:
    Scratch() { check(dir_.isValid(), "a private temporary folder"); }
    QString testPath() const { return dir_.filePath(QStringLiteral("test.tst")); }

    class Inside {
    public:
        explicit Inside(const Scratch& scratch) : outside_(QDir::currentPath()) {
            check(QDir::setCurrent(scratch.dir_.path()), "the private folder becomes current");
        }
        ~Inside() { QDir::setCurrent(outside_); }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        QString outside_;
    };

private:
    QTemporaryDir dir_;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(bytes) == bytes.size(),
          "scratch file written");
}

// One press with the view's caption and fill record reset, checking what every press keeps.
void press(TestState& state, SequentialFiles& files, FuzzView& view) {
    view.screen.caption = QStringLiteral("(not set)");
    view.questionShown = false;
    view.placedWidths.clear();
    pressCommand8(state, files, view);
    check(view.screen.caption == nextQuestionCaption, "the caption after a press");
}

// A press that must change nothing but the caption, with the option given selected first.
void pressExpectingNoChange(TestState& state, SequentialFiles& files, FuzzView& view, int option) {
    view.select(option);
    const TestState before = state;
    Screen expected = view.screen;
    expected.caption = nextQuestionCaption;
    press(state, files, view);
    check(view.screen == expected, "a press after the end leaves the screen alone");
    check(sameState(state, before), "a press after the end leaves the test state alone");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    const Scratch::Inside inside(scratch);
    const Input input = split(data, size);
    const QString path = scratch.testPath();
    writeFile(path, input.test);
    SequentialFiles::removeFile(QuestionCountFile::fileName);

    // As the chooser's confirmation: open the test under number 1, count it, write "tempa".
    SequentialFiles files;
    check(files.openInput(FileNumber::test, path) == OpenStatus::Ok, "the test file opens");
    check(files.openInput(FileNumber::counting, path, EncodingDetection::Lazy) == OpenStatus::Ok,
          "the test file opens for counting");
    const int records = countRecords(*files.input(FileNumber::counting));
    files.close(FileNumber::counting);

    std::optional<int> knownCount;
    switch (input.countFile) {
    case CountFile::Counted:
        knownCount = questionCountOf(records);
        break;
    case CountFile::Given:
        knownCount = input.givenCount;
        break;
    case CountFile::Absent:
        break;
    case CountFile::Garbage:
        writeFile(QuestionCountFile::fileName, input.garbage);
        break;
    }
    if (knownCount)
        check(QuestionCountFile::write(files, *knownCount) != 0, "\"tempa\" written");
    std::optional<ProgressOracle> oracle;
    if (input.countFile != CountFile::Garbage)
        oracle.emplace(knownCount);

    TestState state;
    state.startTest();
    FuzzView view(state);
    qsizetype nextAnswer = 0;
    const auto nextByte = [&] {
        return nextAnswer < input.answers.size() ? uint8_t(input.answers[nextAnswer++]) : 0;
    };
    const auto answer = [&] { return nextByte() % 4; };
    bool everSelected = false;

    // Every press that does not find the end reads at least one record.
    constexpr qint64 pressCap = 100000;
    const qint64 bound = std::min<qint64>(qint64(records) + 5, pressCap);
    qint64 presses = 0;
    for (; presses < bound && !files.atEnd(FileNumber::test); ++presses) {
        const uint8_t action = nextByte();
        if (action & 4) {
            const int count = (action >> 3) - 16;
            check(QuestionCountFile::write(files, count) != 0, "\"tempa\" rewritten");
            if (oracle)
                oracle->countChanged(count);
        }
        const int option = action % 4;
        view.select(option);
        everSelected = everSelected || option != 0;
        const std::array<bool, 3> selectedBefore = view.screen.selected;
        const qint64 readBefore = state.recordsRead;

        press(state, files, view);

        check(state.recordsRead > readBefore, "a press before the end reads a record");
        if (view.questionShown)
            check(view.screen.selected == std::array<bool, 3>{},
                  "no option selected after a question is shown");
        else
            check(view.screen.selected == selectedBefore,
                  "the selection stays when no question is shown");
        if (!everSelected)
            check(state.score.isEmpty(), "no score without an answer");
        if (oracle) {
            size_t placed = 0;
            for (qint64 r = readBefore + 1; r <= state.recordsRead; ++r) {
                const std::optional<double> width = oracle->widthAfter(r);
                if (!width)
                    continue;
                check(placed < view.placedWidths.size() && view.placedWidths[placed] == *width,
                      "the fill's width follows the records read and \"tempa\"");
                ++placed;
            }
            check(placed == view.placedWidths.size(), "one fill placed per record read");
        }
    }
    if (bound < pressCap) {
        check(files.atEnd(FileNumber::test), "the end is reached within one press per record");
        check(state.recordsRead == records, "the runner reads as many records as were counted");
    }

    if (files.atEnd(FileNumber::test)) {
        pressExpectingNoChange(state, files, view, answer());
        pressExpectingNoChange(state, files, view, answer());
    }
    // The chooser's confirmation may close number 1 while the button stays enabled.
    files.close(FileNumber::test);
    pressExpectingNoChange(state, files, view, answer());
    return 0;
}
