// Platform layer: the monotonic clock.
#pragma once

#include <cstdint>

// Microseconds of the system's monotonic clock.
std::uint64_t cposMonotonicMicroseconds();
