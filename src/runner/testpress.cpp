#include "runner/testpress.h"

#include "platform/files/sequentialfiles.h"
#include "testfile/filenumbers.h"
#include "testfile/formatrules.h"
#include "testfile/questioncountfile.h"

#include <cmath>

namespace orvista {

namespace {

void headerStep(TestState& s) {
    const TestRecord& r = s.lastRecord;
    s.band1Upper = r.field(RecordField::bandLimit(1));
    s.band2Lower = r.field(RecordField::bandLimit(2));
    s.band2Upper = r.field(RecordField::bandLimit(3));
    s.band3Lower = r.field(RecordField::bandLimit(4));
    s.band3Upper = r.field(RecordField::bandLimit(5));
}

void closingStep(TestState& s, TestView& view) {
    const TestRecord& r = s.lastRecord;
    s.resultText1 = r.field(RecordField::resultText(1));
    s.resultText2 = r.field(RecordField::resultText(2));
    s.resultText3 = r.field(RecordField::resultText(3));
    s.resultText4 = r.field(RecordField::resultText(4));
    // When no band test holds, the closing marker stays in the question box and is the
    // result handed on.
    if (const int band = s.resultNumber(); band != 0)
        view.setText1(s.resultText(band).toText());
    view.setClipboardText(view.text1());
    view.showResults();
}

void showScreen(const TestState& s, TestView& view) {
    for (int option = 1; option <= RecordField::options; ++option)
        view.setOptionCaption(option,
                              s.lastRecord.field(RecordField::optionCaption(option)).toText());
}

void scoringStep(TestState& s, TestView& view) {
    // The options on screen were answered to the record before: its scores stand in the
    // record just read.
    for (int option = 1; option <= RecordField::options; ++option) {
        if (view.isOptionSelected(option))
            s.score = s.score + s.lastRecord.field(RecordField::optionScore(option));
    }
    for (int option = 1; option <= RecordField::options; ++option)
        view.clearOption(option);
}

void updateProgress(TestState& s, TestView& view, SequentialFiles& files) {
    // Each of these steps, when it fails, leaves what it would have set as it was.
    if (auto total = QuestionCountFile::read(files))
        s.questionTotal = *total;
    s.questionTotal = s.questionTotal + FieldValue::number(wrapUpOffset);

    const double total = s.questionTotal.toNumber();
    if (total != 0) {
        const double progress = static_cast<double>(s.recordsRead) * progressScaleWidth / total;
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

        view.setText1(state.lastRecord.field(RecordField::kind).toText());
        // The markers are looked for in what the question box now holds.
        const RecordKind kind = kindOfText(view.text1());
        if (kind == RecordKind::Header)
            headerStep(state);
        else if (kind == RecordKind::Closing)
            closingStep(state, view);
        if (!showsNextScreen(kind))
            continue;
        showScreen(state, view);
        scoringStep(state, view);
        return;
    }
}

} // namespace orvista
