#pragma once

#include "shell/datamodule/DecimalRounding.h"

#include <cmath>

// Half away from zero on the decimal value, as DecimalRounding::roundHalfAway, but without its
// decimal text where the value is not near a half: the reports round tens of thousands of sums.
// Away from a half the nearest double of the rounded decimal is round(v x 10^p) / 10^p, an
// integer divided by an exact power of ten, which is what the decimal text gives too.
namespace StockRounding {

inline double round(double value, int places) {
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (places < 0 || places > 6 || !std::isfinite(value) || std::fabs(value) > 1e9)
        return DecimalRounding::roundHalfAway(value, places);
    const double x = value * kPowers[places];
    if (std::fabs(std::fabs(x - std::trunc(x)) - 0.5) < 1e-6)
        return DecimalRounding::roundHalfAway(value, places);
    const double r = std::round(x) / kPowers[places];
    return r == 0 ? 0.0 : r; // no -0
}

// Quantities and values as stored: four places.
inline double stored(double value) {
    return round(value, 4);
}

} // namespace StockRounding
