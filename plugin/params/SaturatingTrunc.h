// Float-to-int truncation that cannot overflow: out-of-range values saturate, NaN gives 0.
#pragma once

inline int truncToInt(double x) {
    if (x != x)
        return 0;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    if (x >= 2147483647.0)
        return 2147483647;
    return static_cast<int>(x);
}
