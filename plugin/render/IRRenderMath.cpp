#include "IRRenderMath.h"

#include "LaneVector.h"

namespace {

// interpolate6 on its six taps (tap[t] = y[i + t - 2]); T is float, or a vector of reads in lanes.
template <class T> inline T interpolateTaps(const T (&tap)[6], T frac) {
    const T z = frac - 0.5f;
    const T e1 = tap[3] + tap[2], o1 = tap[3] - tap[2];
    const T e2 = tap[4] + tap[1], o2 = tap[4] - tap[1];
    const T e3 = tap[5] + tap[0], o3 = tap[5] - tap[0];
    const T c0 = e1 * 0.40513396f + e2 * 0.09251794f + e3 * 0.002348066f;
    const T c1 = o1 * 0.28342807f + o2 * 0.21703278f + o3 * 0.013092947f;
    const T c2 = e1 * -0.19133769f + e2 * 0.16187845f + e3 * 0.029460171f;
    const T c3 = o1 * -0.16471626f + o2 * -0.0015454721f + o3 * 0.033992715f;
    const T c4 = e1 * 0.038457986f + e2 * -0.05712936f + e3 * 0.01866751f;
    const T c5 = o1 * 0.0431795f + o2 * -0.018028142f + o3 * 0.0015217002f;
    return ((((c5 * z + c4) * z + c3) * z + c2) * z + c1) * z + c0;
}

} // namespace

float interpolate6(const float* y, int i, float frac) {
    const float tap[6] = {y[i - 2], y[i - 1], y[i], y[i + 1], y[i + 2], y[i + 3]};
    return interpolateTaps(tap, frac);
}

void interpolate6x4(const float* y, const int* index, const float* frac, float* out) {
    // Each vector is built from its four values: filling lanes one by one in memory would stall
    // the vector loads behind the lane stores.
    const float* p0 = y + index[0] - 2;
    const float* p1 = y + index[1] - 2;
    const float* p2 = y + index[2] - 2;
    const float* p3 = y + index[3] - 2;
    Float4 tap[6];
    for (int t = 0; t < 6; ++t)
        tap[t] = Float4{p0[t], p1[t], p2[t], p3[t]};
    const Float4 r = interpolateTaps(tap, Float4{frac[0], frac[1], frac[2], frac[3]});
    for (int k = 0; k < 4; ++k)
        out[k] = r[k];
}

float smoothFade(float x) {
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    // sin(pi x / 2) by its polynomial on 0..1.
    const float x2 = x * x;
    const float s = x * (1.5707948f + x2 * (-0.645921f + x2 * (0.07948767f + x2 * -0.004362476f)));
    const float u = s * s;
    return u * u * (3.0f - 2.0f * u);
}

float slopeCurve(float x, float slope) {
    if (x > 1.0f)
        return 1.0f;
    if (x < 0.0f)
        return 0.0f;
    if (slope <= 0.0f) {
        const float s = slope < -1.0f ? -1.0f : slope;
        const float x4 = (x * x) * (x * x);
        return s * (x - x4) + x;
    }
    const float s = slope > 1.0f ? 1.0f : slope;
    const float d = x - 1.0f;
    const float d4 = (d * d) * (d * d);
    return s + x - (d4 + x) * s;
}
