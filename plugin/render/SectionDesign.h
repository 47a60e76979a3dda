// Shared helpers of the first- and second-order section designs.
#pragma once

#include <algorithm>

// Pi / 2 in single precision, as the designs use it.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.14159265f;

// The bilinear-transform angle of a normalised frequency w = 2 f / sampleRate: w is limited to
// 0.0004 .. 0.999 (just below Nyquist) and scaled by pi / 2.
inline float sectionAngle(float w) {
    return std::min(std::max(w, 0.0004f), 0.999f) * kHalfPi;
}
