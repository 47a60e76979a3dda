/*
 * Runs a lowpass one sample at a time: step sends the input through the allpass pair, then through
 * both branches. All memory lives in _z and _prev. design changes only the coefficients and reset
 * clears only that memory, so a fresh pass needs reset even at an unchanged cutoff.
 */
#include "OversampleFilter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

OversampleFilter::OversampleFilter()
    : _z{}, _a(0.0), _q{0.09573313958368124, 0.5567198657883043, 0.8694883657455414,
                        0.3195316086991017,  0.742053275850001,  0.9599745149631731},
      _r{}, _prev(0.0) {
    // Emphasis strength 1.56 (allowed 1..16) gives the first-difference weight 0.28.
    const double strength = std::clamp(1.56, 1.0, 16.0);
    _emphasis = (strength - 1.0) * 0.5;
    std::fill(std::begin(_r), std::end(_r), 1.0);
}

void OversampleFilter::design(double cutoff) {
    const double theta = std::clamp(cutoff, 0.0004, 0.999) * (kPi / 2.0);
    const double c = std::cos(theta), s = std::sin(theta);
    _a = (c - s) / (s + c);
    for (int k = 0; k < 6; ++k)
        _r[k] = 1.0 / (_a * _a * _q[k] + 1.0);
}

void OversampleFilter::reset() {
    std::fill(std::begin(_z), std::end(_z), 0.0);
    _prev = 0.0;
}

double OversampleFilter::step(float input) {
    const double x = input;
    double* z = _z;
    const double a = _a;
    const double t = (z[1] - x) * a + z[0];
    // z[1] must still hold the previous t here, so it is overwritten only afterwards.
    z[2] = (z[2] - t) * a + z[1];
    z[1] = t;
    z[0] = x;

    // Each section hands its p and s to the next as u and v, which fixes the order within a
    // branch.
    oversampleSection(a, x, z[2], z[3], z[4], z[5], _q[0], _r[0]);
    oversampleSection(a, z[3], z[5], z[6], z[7], z[8], _q[1], _r[1]);
    oversampleSection(a, z[6], z[8], z[9], z[10], z[11], _q[2], _r[2]);

    oversampleSection(a, x, z[2], z[12], z[13], z[14], _q[3], _r[3]);
    oversampleSection(a, z[12], z[14], z[15], z[16], z[17], _q[4], _r[4]);
    oversampleSection(a, z[15], z[17], z[18], z[19], z[20], _q[5], _r[5]);

    const double y = (z[19] + z[9]) * 0.5;
    // A constant signal passes unchanged; one that alternates in sign gains 1 + 2 * 0.28 = 1.56.
    const double result = y + (y - _prev) * _emphasis;
    _prev = y;
    return result;
}
