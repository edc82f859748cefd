/*
 * Turns a total score into a result number by comparing it with five limits; selection does not
 * check their order itself.
 */
#include "testfile/scorebands.h"

namespace orvista {

std::array<double, 5> limitsOf(const ScoreBands& b) {
    return {b.band1Upper, b.band2Lower, b.band2Upper, b.band3Lower, b.band3Upper};
}

int selectedResult(double score, const ScoreBands& b) {
    int result = 0;
    if (score < b.band1Upper)
        result = 1;
    // With limits 10, 10, 20, 20, 30 a score of 25 gives 2 here, then 3 below.
    if (score > b.band2Lower || (score == b.band2Lower && score < b.band2Upper))
        result = 2;
    if (score > b.band3Lower || (score == b.band3Lower && score < b.band3Upper))
        result = 3;
    if (score > b.band3Upper || score == b.band3Upper)
        result = 4;
    return result;
}

bool limitsAscending(const ScoreBands& b) {
    return b.band1Upper <= b.band2Lower && b.band2Lower < b.band2Upper &&
           b.band2Upper <= b.band3Lower && b.band3Lower < b.band3Upper;
}

} // namespace orvista
