// Counts the global operator new and delete calls made while counting is on, and can make the
// non-throwing operator new fail (the test binary replaces the global allocation functions).
#pragma once

namespace allocation_counter {
void start();
// Stops counting and answers the number of allocations since start().
long stop();
// The number of frees (delete of a non-null pointer) between the last start() and stop().
long frees();
// While on, every nothrow operator new and new[] answers nullptr.
void failNothrow(bool on);
} // namespace allocation_counter
