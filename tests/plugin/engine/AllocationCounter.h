// Counts the global operator new calls made while counting is on (the test binary replaces the
// global allocation functions).
#pragma once

namespace allocation_counter {
void start();
// Stops counting and answers the number of allocations since start().
long stop();
} // namespace allocation_counter
