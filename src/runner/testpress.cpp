#include "runner/testpress.h"

#include "platform/files/sequentialfiles.h"
#include "testfile/filenumbers.h"
#include "testfile/questioncountfile.h"

#include <cmath>

namespace orvista {

namespace {

void headerStep(TestState& s) {
    const TestRecord& r = s.lastRecord;
    s.band1Upper = r.field(3);
    s.band2Lower = r.field(4);
    s.band2Upper = r.field(5);
    s.band3Lower = r.field(6);
    s.band3Upper = r.field(7);
}

void closingStep(TestState& s, TestView& view) {
    const TestRecord& r = s.lastRecord;
    s.resultText1 = r.field(2);
    s.resultText2 = r.field(3);
    s.resultText3 = r.field(4);
    s.resultText4 = r.field(5);
    // When no band test holds, the closing marker stays in the question box and is the
    // result handed on.
    if (const int band = s.resultNumber(); band != 0)
        view.setText1(s.resultText(band).toText());
    view.setClipboardText(view.text1());
    view.showResults();
}

void scoringStep(TestState& s, TestView& view) {
    // The options on screen were answered to the record before: its scores stand in the
    // record just read, fields 3, 5 and 7.
    static constexpr int scoreField[] = {3, 5, 7};
    for (int option = 1; option <= 3; ++option) {
        if (view.isOptionSelected(option))
            s.score = s.score + s.lastRecord.field(scoreField[option - 1]);
    }
    for (int option = 1; option <= 3; ++option)
        view.clearOption(option);
}

void updateProgress(TestState& s, TestView& view, SequentialFiles& files) {
    // Each of these steps, when it fails, leaves what it would have set as it was.
    if (auto total = QuestionCountFile::read(files))
        s.questionTotal = *total;
    s.questionTotal = s.questionTotal + FieldValue::number(2);

    const double total = s.questionTotal.toNumber();
    if (total != 0) {
        const double progress = static_cast<double>(s.recordsRead) * 100 / total;
        if (std::isfinite(progress))
            s.progress = FieldValue::number(progress);
    }

    const double width = s.progress.toNumber();
    if (width >= 0)
        view.placeFill(0, 0, width, fillHeight);
}

} // namespace

void pressCommand8(TestState& state, SequentialFiles& files, TestView& view) {
    for (;;) {
        view.setCommand8Caption(nextQuestionCaption);
        if (files.atEnd(FileNumber::test))
            return;

        const InputFile* in = files.input(FileNumber::test);
        const qint64 before = in->position();
        // A record cut short by the end of the file keeps the earlier values in the fields
        // it did not reach, and the press goes on with that mixture.
        readRecord(files, FileNumber::test, state.lastRecord);
        if (in->position() == before)
            return; // nothing could be read although the file is not at its end
        ++state.recordsRead;
        updateProgress(state, view, files);

        view.setText1(state.lastRecord.field(1).toText());
        // The markers are looked for in what the question box now holds.
        switch (kindOfText(view.text1())) {
        case RecordKind::Header:
            headerStep(state);
            continue;
        case RecordKind::Closing:
            closingStep(state, view);
            continue;
        case RecordKind::QuestionOrWrapUp:
            break;
        }
        view.setOptionCaption(1, state.lastRecord.field(2).toText());
        view.setOptionCaption(2, state.lastRecord.field(4).toText());
        view.setOptionCaption(3, state.lastRecord.field(6).toText());
        scoringStep(state, view);
        return;
    }
}

} // namespace orvista
