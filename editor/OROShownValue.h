#pragma once

#include <climits>
#include <cmath>

// How the editor reads the values it shows.

// Non-finite values read 0.
inline float displayValue(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// The choice number a value carries (switches, settings, the aux slots' -1 for "none"): rounded
// half away from zero and saturated to the int range; non-finite values read 0.
inline int choiceIndex(float value) {
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(static_cast<double>(value));
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}
