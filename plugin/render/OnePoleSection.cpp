/*
 * Derives the pole and gain of a first-order section from its corner frequency.
 */
#include "OnePoleSection.h"

#include "SectionDesign.h"

#include <cmath>

namespace {
float onePolePole(float w) {
    const float theta = sectionAngle(w);
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    return (c - sn) / (c + sn);
}
} // namespace

void OnePoleSection::designLowpass(float w) {
    a = onePolePole(w);
    // Unity gain at DC: 2k / (1 - a) = 1.
    k = (1.0f - a) * 0.5f;
}

void OnePoleSection::designHighpass(float w) {
    a = onePolePole(w);
    k = (1.0f + a) * 0.5f;
}
