/*
 * Sizes, limits and zeroes the two buffers that process cycles through.
 */
#include "LatencyLine.h"

#include <algorithm>

// The buffers are initialised before capacity, so each repeats the minimum of 1.
LatencyLine::LatencyLine(int capacity_)
    : left(new float[std::max(capacity_, 1)]()), right(new float[std::max(capacity_, 1)]()),
      capacity(std::max(capacity_, 1)) {}

void LatencyLine::setDelay(int n) {
    delay = std::min(std::max(n, 0), capacity - 1);
}

// Keeps delay and index.
void LatencyLine::clear() {
    std::fill(left.get(), left.get() + capacity, 0.0f);
    std::fill(right.get(), right.get() + capacity, 0.0f);
    outL = outR = 0.0f;
}
