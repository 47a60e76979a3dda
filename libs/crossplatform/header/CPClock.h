// The monotonic clock in microseconds and milliseconds.
#pragma once

#include <cstdint>

// Microseconds of the monotonic clock since an unspecified start (never goes back, 64-bit).
std::uint64_t microsecondClock();
// Milliseconds of the same clock.
std::uint64_t millisecondClock();
