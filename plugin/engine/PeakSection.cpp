#include "PeakSection.h"

#include "SectionDesign.h"

#include <algorithm>
#include <cmath>

void PeakSection::design(float w, float invQ, float dB) {
    const float wc = std::min(std::max(w, 0.0004f), 0.999f);
    const float b = std::min(std::max(invQ, 0.0004f), 5.0f);
    const float thetaB = b * std::min(wc, 0.35f) * kHalfPi;
    float cb = std::cos(thetaB);
    const float sb = std::sin(thetaB);
    const float gainDb = std::min(std::max(dB, -12.0f), 12.0f);
    float kPrime = 0.0f;
    if (gainDb != 0.0f) {
        const float g = std::pow(10.0f, gainDb * 0.05f);
        kPrime = g - 1.0f;
        // A cut narrows the band so that a cut and a boost of the same size cancel.
        if (kPrime < 0.0f)
            cb *= g;
    }
    A = (sb - cb) / (sb + cb);
    B = std::cos(kPi * wc) * (1.0f - A);
    K = (A + 1.0f) * kPrime * 0.5f;
}
