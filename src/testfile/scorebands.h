#pragma once
// The four band tests that pick a result text for a total score. Each test is evaluated in
// full and in order, and the last one that holds wins; when none holds there is no result.
// Tests 2 and 3 are not range tests: the upper limit matters only when the score equals
// the lower limit exactly.

#include <array>

namespace orvista {

struct ScoreBands {
    double band1Upper = 0;
    double band2Lower = 0;
    double band2Upper = 0;
    double band3Lower = 0;
    double band3Upper = 0; // also the lower limit of band 4
};

// The five limits in the order the header gives them.
std::array<double, 5> limitsOf(const ScoreBands& bands);

// 1 to 4, or 0 when no test holds.
int selectedResult(double score, const ScoreBands& bands);

// Whether the limits stand in the order the bands assume: 1 ≤ 2 < 2' ≤ 3 < 3'.
bool limitsAscending(const ScoreBands& bands);

} // namespace orvista
