/*
 * Resets the per-test counts and turns stored field values into numbers that select a result text.
 */
#include "runner/teststate.h"

namespace orvista {

void TestState::startTest() {
    recordsRead = 0;
    score = FieldValue();
}

ScoreBands TestState::bands() const {
    return {band1Upper.toNumber(), band2Lower.toNumber(), band2Upper.toNumber(),
            band3Lower.toNumber(), band3Upper.toNumber()};
}

int TestState::resultNumber() const {
    return selectedResult(score.toNumber(), bands());
}

const FieldValue& TestState::resultText(int band) const {
    switch (band) {
    case 1:
        return resultText1;
    case 2:
        return resultText2;
    case 3:
        return resultText3;
    default:
        break;
    }
    // Every number but 1 to 3 lands here, 0 included, so closingStep rules out 0 first.
    return resultText4;
}

} // namespace orvista
