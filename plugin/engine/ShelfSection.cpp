#include "ShelfSection.h"

#include "SectionDesign.h"

#include <algorithm>
#include <cmath>

namespace {
float shelfGain(float dB) {
    return std::pow(10.0f, std::min(std::max(dB, -12.0f), 12.0f) * 0.05f);
}
} // namespace

void ShelfSection::designLow(float w, float dB) {
    const float g = shelfGain(dB);
    const float theta = sectionAngle(w);
    float c = std::cos(theta);
    const float sn = std::sin(theta);
    // A cut moves the corner so that a cut and a boost of the same size cancel.
    if (g < 1.0f)
        c *= g;
    a = (c - sn) / (sn + c);
    k = (1.0f - a) * (g - 1.0f) * 0.5f;
}

void ShelfSection::designHigh(float w, float dB) {
    const float g = shelfGain(dB);
    const float theta = sectionAngle(w);
    const float c = std::cos(theta);
    float sn = std::sin(theta);
    if (g < 1.0f)
        sn *= g;
    a = (c - sn) / (sn + c);
    k = (1.0f + a) * (g - 1.0f) * 0.5f;
}
