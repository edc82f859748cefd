#pragma once
// Scores are worked with in whole thousandths, so that totals of scores such as 0.5 or 2.25
// add up exactly and all fall on one common step.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

} // namespace orvista
