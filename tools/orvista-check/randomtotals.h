#pragma once
// The chance of each total when every question is answered at random, each of its three
// options as likely as the others. Counted exactly, question by question, while that stays
// cheap; past that, the normal approximation with the same mean and spread.

#include "scorestep.h"
#include "testfile/scorebands.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace orvista {

// The totals lowest, lowest + step, ... (`count` of them) and how likely each one is. Every
// reachable total is among them; some in between may be out of reach.
struct TotalChances {
    bool exact = true;
    double lowest = 0;
    double step = 1;
    qint64 count = 1;
    double mean = 0;
    double deviation = 0;
    std::vector<double> chance; // when exact, one for each of the `count` totals

    double total(qint64 index) const { return lowest + static_cast<double>(index) * step; }
    double highest() const { return total(count - 1); }
    // The chance that the total is one of those from index `from` to `to`, both included.
    double chanceOf(qint64 from, qint64 to) const;
};

class RandomTotals {
public:
    // The exact count works through about this many totals in a second here; it is used
    // while its work stays under a third of that, and while its table stays small.
    static constexpr double exactWorkLimit = 1.5e8;
    static constexpr qint64 exactTotalsLimit = 1 << 22;

    explicit RandomTotals(double workLimit = exactWorkLimit) : workLimit_(workLimit) {}

    // What one question of a set of scores adds, worked out once for the set.
    struct Added {
        double lowest = 0;
        double highest = 0;
        double mean = 0;
        std::array<double, 3> deviations{}; // to the variance, one option at a time
        std::int64_t lowestScaled = 0;
        std::int64_t spanScaled = 0;
        qint64* count = nullptr; // its entry among the sets, while no score is too fine
    };

    // The scores the three options of one question count for.
    void addQuestion(double score1, double score2, double score3) {
        add(workOut({score1, score2, score3}));
    }
    // The same in two steps, for a caller that knows the sets it has seen: the work on a set,
    // and the adding of a question of it.
    Added workOut(const std::array<double, 3>& scores);
    void add(const Added& added);
    // Changes when work worked out before may be added no more (a score too fine drops the
    // sets kept so far).
    int generation() const { return fine_ ? 1 : 0; }
    int questions() const { return questionCount_; }

    // The totals the exact count carries from one question to the next, summed over the
    // questions: an upper bound of its work. Infinite when the scores have no common step.
    double exactWork() const;
    // Exact while exactWork() is within the limit given at construction.
    TotalChances chances() const;

private:
    bool countsExactly() const;
    TotalChances exactChances() const;

    int questionCount_ = 0;
    double workLimit_;
    // The scores in thousandths, each set with the number of questions that offer it: the
    // order of the questions does not change the chances.
    std::map<std::array<std::int64_t, 3>, qint64> questions_;
    bool fine_ = false;             // a score is finer than a thousandth
    std::int64_t lowestScaled_ = 0; // the lowest total, in thousandths
    std::int64_t step_ = 0;         // between totals, in thousandths; 0 for a single total
    std::int64_t spanScaled_ = 0;   // highest less lowest total, in thousandths
    double spansSummed_ = 0;        // spanScaled_ after each question, summed
    double lowest_ = 0;
    double highest_ = 0;
    double mean_ = 0;
    double variance_ = 0;
};

// The chance of each result by the runner's band tests: [0] for the totals that select
// none, [1] to [4] for results 1 to 4.
std::array<double, 5> resultShares(const TotalChances& chances, const ScoreBands& bands);

} // namespace orvista
