/*
 * Both clocks read one monotonic source; milliseconds are its microseconds, rounded down.
 */
#include "CPClock.h"

#include "os/CPOSClock.h"

std::uint64_t microsecondClock() {
    return cposMonotonicMicroseconds();
}

std::uint64_t millisecondClock() {
    return cposMonotonicMicroseconds() / 1000u;
}
