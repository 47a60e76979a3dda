#include "DiffusionUnit.h"

#include <algorithm>
#include <cmath>

void DiffusionUnit::init(float* buffer_, int length_) {
    buffer = buffer_;
    length = std::max(length_, 1);
    writeIndex = 0;
    clear();
}

void DiffusionUnit::setDelay(float d) {
    if (!(d >= 0.0f))
        d = 0.0f;
    // The integer part is formed in double so that a huge d cannot overflow.
    const double whole = std::trunc(static_cast<double>(d));
    int delay;
    if (d >= static_cast<float>(length))
        delay = length - 1;
    else
        delay = static_cast<int>(whole) - 2;
    // Stored once, already limited, because the audio thread may read it.
    intDelay = std::max(delay, 0);

    // Lagrange weights for the nodes -2 .. 3 at the fraction f.
    float f = d - static_cast<float>(whole);
    if (!(f >= 0.0f && f < 1.0f))
        f = 0.0f; // an infinite delay has no fraction

    const float fm3 = f - 3.0f, fm2 = f - 2.0f, fm1 = f - 1.0f, fp1 = f + 1.0f, fp2 = f + 2.0f;
    coef[0] = -f * fp1 * fm1 * fm2 * fm3 / 120.0f;
    coef[1] = f * fp2 * fm1 * fm2 * fm3 / 24.0f;
    coef[2] = -fp2 * fp1 * fm1 * fm2 * fm3 / 12.0f;
    coef[3] = f * fp2 * fp1 * fm2 * fm3 / 12.0f;
    coef[4] = -f * fp2 * fp1 * fm1 * fm3 / 24.0f;
    coef[5] = f * fp2 * fp1 * fm1 * fm2 / 120.0f;
}

void DiffusionUnit::clear() {
    if (buffer)
        std::fill(buffer, buffer + length, 0.0f);
    state = 0.0f;
    std::fill(hist, hist + 5, 0.0f);
}
