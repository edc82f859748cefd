#pragma once
// Which answer the scores of a record count for. The runner adds the scores of the record it
// has just read to the option chosen on the screen before, so the scores for question k
// stand in the next question or wrap-up record, those of the first question record count
// only for an option chosen before the test starts, and the last screen before the closing
// record (the wrap-up) is never scored. Header records do not break the chain; nothing after
// the closing record counts, the result being shown by then.

#include "testfile/testrecord.h"

namespace orvista {

class ScoreShift {
public:
    static constexpr int noAnswer = -1;
    static constexpr int beforeStart = 0;

    // The next record in file order. Returns the question (1, 2, ...) whose answer its
    // scores count for, beforeStart, or noAnswer for a record whose scores are not added.
    int next(RecordKind kind) {
        if (closed_ || kind != RecordKind::QuestionOrWrapUp) {
            closed_ = closed_ || kind == RecordKind::Closing;
            return noAnswer;
        }
        return shown_++;
    }

    // Once the closing record has been read: the questions answered, the screens shown less
    // the wrap-up.
    bool closed() const { return closed_; }
    int questions() const { return shown_ > 0 ? shown_ - 1 : 0; }

private:
    int shown_ = 0; // question and wrap-up records read
    bool closed_ = false;
};

} // namespace orvista
