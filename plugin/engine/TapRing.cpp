/*
 * Stores the requested delays and derives the ring positions the per-sample reads use; each setter
 * recomputes them all, so a pre-delay change shifts every tap.
 */
#include "TapRing.h"

#include <algorithm>

void TapRing::init(float* ring_, int length_) {
    ring = ring_;
    length = std::max(length_, 1);
    writeIndex = 0;
    clear();
    updatePositions();
}

// The cap at length - 1 lets wrap() get by with one subtraction; sums arrive as long long so they
// cannot overflow first.
int TapRing::clampToRing(long long n) const {
    return static_cast<int>(std::min<long long>(std::max<long long>(n, 0), length - 1));
}

void TapRing::updatePositions() {
    // Each position is stored once, already limited, because the audio thread may read it.
    tailTap = clampToRing(static_cast<long long>(preDelay) + tailDelay);
    for (int k = 0; k < kNumReflectionTaps; ++k)
        tapPos[k] = clampToRing(static_cast<long long>(tapOffset[k]) + preDelay);
}

void TapRing::setPreDelay(int n) {
    preDelay = clampToRing(n);
    updatePositions();
}

void TapRing::setTailDelay(int n) {
    // Stored unlimited, so shortening the pre-delay later brings back a tail tap that had been
    // capped.
    tailDelay = n;
    updatePositions();
}

void TapRing::setTaps(const int offsets[kNumReflectionTaps], const float gains[kNumReflectionTaps]) {
    for (int k = 0; k < kNumReflectionTaps; ++k) {
        tapOffset[k] = offsets[k];
        gain[k] = gains[k];
    }
    updatePositions();
}

void TapRing::clear() {
    if (ring)
        std::fill(ring, ring + length, 0.0f);
    erOut = 0.0f;
}
