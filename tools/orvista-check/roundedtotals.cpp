/*
 * Carries the sums that the program's doubles reach, record by record, then finds those that
 * select another result than their decimal value does. start() or startUnfollowed() comes first;
 * each record then builds next_ from totals_ and folds it back, sorted and without repeats. Once
 * the count or the work passes its limit, the totals are dropped and later records are passed
 * over. roundedTotalsByResult() works on such a sorted list afterwards.
 */
#include "roundedtotals.h"

#include "scorestep.h"

#include <algorithm>
#include <cmath>

namespace orvista {

namespace {

// Chances below this are dropped as the count goes on, as in the exact count of chances.
constexpr double negligible = 1e-280;

bool byValue(const RoundedTotals::Total& a, const RoundedTotals::Total& b) {
    return a.first < b.first;
}

} // namespace

// The list must come sorted: add() merges by value and joins only neighbours, so an unsorted start
// would leave equal totals apart.
bool RoundedTotals::start(std::vector<Total> totals) {
    started_ = true;
    totals_ = std::move(totals);
    if (totals_.size() > totalsLimit)
        giveUp();
    return !gaveUp_;
}

void RoundedTotals::startUnfollowed() {
    started_ = true;
    giveUp();
}

void RoundedTotals::add(const std::array<double, 3>& scores, bool keepUnanswered, double share) {
    next_.clear();
    if (keepUnanswered)
        next_ = totals_;
    for (size_t i = 0; i < scores.size(); ++i) {
        const double score = scores[i];
        if (std::find(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(i), score) !=
            scores.begin() + static_cast<std::ptrdiff_t>(i))
            continue; // an equal score earlier took this one's share already
        // With scores 1, 1, 0 and a share of 1/3, the score 1 gets 2/3 at its first place, its
        // repeat is skipped, and 0 gets 1/3.
        const double weight =
            share * static_cast<double>(std::count(scores.begin(), scores.end(), score));
        const auto middle = static_cast<std::ptrdiff_t>(next_.size());
        // Adding one score keeps the totals in order: a sum rounds the same way for both.
        for (const auto& [total, chance] : totals_)
            next_.emplace_back(total + score, keepUnanswered ? chance : chance * weight);
        std::inplace_merge(next_.begin(), next_.begin() + middle, next_.end(), byValue);
    }
    // Counted before equal totals are joined, so it measures the merging done, not what is kept.
    work_ += static_cast<double>(next_.size());
    totals_.clear();
    for (const Total& t : next_) {
        if (!keepUnanswered && t.second < negligible)
            continue;
        // Equal sums are neighbours after the merge. Their chances add up; where only reachability
        // matters, the weight stays as it was.
        if (!totals_.empty() && totals_.back().first == t.first)
            totals_.back().second += keepUnanswered ? 0 : t.second;
        else
            totals_.push_back(t);
    }
    if (totals_.size() > totalsLimit || work_ > workLimit)
        giveUp();
}

void RoundedTotals::giveUp() {
    gaveUp_ = true;
    totals_ = {};
    next_ = {};
}

QList<TotalsResult> roundedTotalsByResult(const std::vector<RoundedTotals::Total>& totals,
                                          double step, const ScoreBands& bands,
                                          QList<RoundedFlip>& flips) {
    QList<TotalsResult> out;
    const auto push = [&](double total, int result) {
        // Neighbours on the step, or a total and the program's value of it, join a run.
        if (!out.isEmpty() && out.back().result == result &&
            total - out.back().to <= step * (1 + 1e-6))
            out.back().to = total;
        else
            out.append({total, total, result});
    };
    // Both 0.7999999999999999 and 0.8 round to 800 thousandths, so they count as one decimal
    // total, 0.8.
    const auto decimalOf = [](double total) {
        return fromThousandths(std::llround(total * thousandthsPerPoint));
    };
    for (size_t i = 0; i < totals.size();) {
        // The program's values of one decimal total.
        const double decimal = decimalOf(totals[i].first);
        size_t end = i;
        // The totals are sorted and rounding keeps their order, so all values of one decimal total
        // stand together.
        while (end < totals.size() && decimalOf(totals[end].first) == decimal)
            ++end;
        const int expected = selectedResult(decimal, bands);
        const bool flipped = std::any_of(totals.begin() + static_cast<std::ptrdiff_t>(i),
                                         totals.begin() + static_cast<std::ptrdiff_t>(end),
                                         [&](const RoundedTotals::Total& t) {
                                             return selectedResult(t.first, bands) != expected;
                                         });
        if (!flipped) {
            push(decimal, expected);
        } else {
            // One flipped value makes the whole group go out by the program's own values, so that
            // a run can end between two of them; only the values with another result are listed as
            // flips.
            for (size_t k = i; k < end; ++k) {
                const double program = totals[k].first;
                const int result = selectedResult(program, bands);
                push(program, result);
                if (result != expected)
                    flips.append({decimal, program, expected, result});
            }
        }
        i = end;
    }
    return out;
}

} // namespace orvista
