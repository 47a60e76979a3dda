// A meter's peak follower: rises at once, falls by a fixed factor per sample.
#pragma once

#include <algorithm>
#include <cmath>

struct PeakFollower {
    float value = 0.0f;
    float decay = 0.999f;

    // x is the fall per sample (1 - decay); decay is limited to 0.01 .. 0.99998.
    void setDecay(float x) { decay = std::min(std::max(1.0f - x, 0.01f), 0.99998f); }
    void reset() { value = 0.0f; }
    float process(float x) {
        const float m = std::fabs(x);
        if (m >= value)
            value = m;
        else
            value *= decay;
        if (value < 1e-10f)
            value = 0.0f;
        return value;
    }
};
