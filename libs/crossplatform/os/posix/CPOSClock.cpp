/*
 * Turns CLOCK_MONOTONIC into one microsecond count, so intervals between readings ignore
 * wall-clock changes.
 */
#include "os/CPOSClock.h"

#include <time.h>

std::uint64_t cposMonotonicMicroseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}
