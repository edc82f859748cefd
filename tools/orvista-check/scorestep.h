#pragma once
// Scores are worked with in whole thousandths, so that totals of scores such as 0.5 or 2.25
// add up exactly and all fall on one common step.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orvista {

inline constexpr double thousandthsPerPoint = 1000;

// nullopt for a score finer than a thousandth or too large to add up exactly.
inline std::optional<std::int64_t> inThousandths(double score) {
    const double scaled = score * thousandthsPerPoint;
    if (!(std::fabs(scaled) <= 1e15)) // a NaN fails too
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (std::fabs(scaled - static_cast<double>(whole)) > 1e-6)
        return std::nullopt;
    return whole;
}

// A record's three scores in thousandths, lowest first: the order of the options does not
// change what they add up to. nullopt when one of them is too fine or too large.
inline std::optional<std::array<std::int64_t, 3>> sortedInThousandths(double a, double b,
                                                                      double c) {
    const auto x = inThousandths(a);
    const auto y = inThousandths(b);
    const auto z = inThousandths(c);
    if (!x || !y || !z)
        return std::nullopt;
    std::array<std::int64_t, 3> out{*x, *y, *z};
    std::sort(out.begin(), out.end());
    return out;
}

inline double fromThousandths(std::int64_t value) {
    return static_cast<double>(value) / thousandthsPerPoint;
}

// The few sets of three scores seen last, each with what was worked out for it: most tests
// repeat a handful of sets over all their questions, so that a question costs a comparison
// rather than the work. Sets are told apart by their bits, as read.
template <typename Worked, std::size_t Size = 8> class RecentScoreSets {
public:
    using Scores = std::array<double, 3>;

    Worked* find(const Scores& scores) {
        for (std::size_t i = 0; i < used_; ++i)
            if (std::memcmp(keys_[i].data(), scores.data(), sizeof(Scores)) == 0)
                return &worked_[i];
        return nullptr;
    }
    // Replaces the set remembered longest.
    Worked& remember(const Scores& scores, const Worked& worked) {
        const std::size_t i = next_;
        next_ = (next_ + 1) % Size;
        used_ = std::max(used_, i + 1);
        keys_[i] = scores;
        worked_[i] = worked;
        return worked_[i];
    }
    void forget() { used_ = next_ = 0; }

private:
    std::array<Scores, Size> keys_{};
    std::array<Worked, Size> worked_{};
    std::size_t used_ = 0;
    std::size_t next_ = 0;
};

} // namespace orvista
