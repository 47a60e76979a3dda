/*
 * Bends v into symmetric gains whose rows sum to n; v = 1 gives about 1.19 and -0.60.
 */
#include "StereoWidth.h"

void computeWidthMatrix(float v, float m[4]) {
    const float s = v - (v - v * v * v) * 0.49558f;
    const float x = (1.460112f * s + 0.539888f) * 0.5f;
    const float a = crossfadeGain(x);
    const float b = crossfadeGain(1.0f - x);
    const float n = 1.0f - s * 0.40440202f;
    m[0] = m[3] = (1.0f - a + b) * n;
    m[1] = m[2] = (a - b) * n;
}
