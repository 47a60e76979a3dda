// Four first-order sections (OnePoleSection) in the lanes of one vector: lane k takes its
// coefficients from sections[k] and runs the same operations on its own state, so it gives what
// that section would give.
#pragma once

#include "LaneVector.h"
#include "OnePoleSection.h"

struct OnePoleLanes {
    Float4 x1{}; // previous inputs
    Float4 s{};  // states (the outputs)
    Float4 a{};
    Float4 k{};

    void copyCoefficients(const OnePoleSection (&sections)[4]) {
        a = Float4{sections[0].a, sections[1].a, sections[2].a, sections[3].a};
        k = Float4{sections[0].k, sections[1].k, sections[2].k, sections[3].k};
    }
    Float4 lowpass(Float4 x) { return onePoleLowpass(x, x1, s, k, a); }
    Float4 highpass(Float4 x) { return onePoleHighpass(x, x1, s, k, a); }
    void clear() {
        x1 = Float4{};
        s = Float4{};
    }
    // OnePoleSection::flushBelow in every lane.
    void flushBelow(float limit) {
        const Int4 small = (s < limit) & (s > -limit);
        s = small ? Float4{} : s;
    }
};
