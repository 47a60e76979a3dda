#include "Kernels.h"

#include <cstring>

namespace kernels {

namespace {

// One group of four bins; double precision products and sums, rounded when stored.
inline void macGroup(const float* a, const float* b, float* c, bool store) {
    for (int t = 0; t < 4; ++t) {
        const double ar = a[t], ai = a[t + 4], br = b[t], bi = b[t + 4];
        const double re = ar * br - ai * bi;
        const double im = ar * bi + ai * br;
        if (store) {
            c[t] = static_cast<float>(re);
            c[t + 4] = static_cast<float>(im);
        } else {
            c[t] = static_cast<float>(c[t] + re);
            c[t + 4] = static_cast<float>(c[t + 4] + im);
        }
    }
}

} // namespace

void macPortable(const float* a, const float* b, float* c, int groups, bool store) {
    if (store) {
        int g = 0;
        for (; g + 4 <= groups; g += 4) {
            macGroup(a + 8 * g, b + 8 * g, c + 8 * g, true);
            macGroup(a + 8 * g + 8, b + 8 * g + 8, c + 8 * g + 8, true);
            macGroup(a + 8 * g + 16, b + 8 * g + 16, c + 8 * g + 16, true);
            macGroup(a + 8 * g + 24, b + 8 * g + 24, c + 8 * g + 24, true);
        }
        for (; g < groups; ++g)
            macGroup(a + 8 * g, b + 8 * g, c + 8 * g, true);
    } else {
        for (int g = 0; g < groups; ++g)
            macGroup(a + 8 * g, b + 8 * g, c + 8 * g, false);
    }
}

void collectInput(float* buffer, int half, int position, int count, const float* in) {
    float* p = buffer + 2 * position;
    float* z = buffer + 2 * (half + position);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        p[2 * k] = in[k];
        p[2 * k + 1] = 0.0f;
        p[2 * k + 2] = in[k + 1];
        p[2 * k + 3] = 0.0f;
        p[2 * k + 4] = in[k + 2];
        p[2 * k + 5] = 0.0f;
        p[2 * k + 6] = in[k + 3];
        p[2 * k + 7] = 0.0f;
    }
    for (; k < count; ++k) {
        p[2 * k] = in[k];
        p[2 * k + 1] = 0.0f;
    }
    std::memset(z, 0, sizeof(float) * 2 * static_cast<size_t>(count));
}

void zeroInput(float* buffer, int half, int position, int count) {
    std::memset(buffer + 2 * position, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    std::memset(buffer + 2 * (half + position), 0, sizeof(float) * 2 * static_cast<size_t>(count));
}

void spreadOutput(float* out, const float* newest, const float* previous, int half, int position, int count,
                  float scale, bool replace) {
    const float* n = newest + 2 * position;
    const float* p = previous + 2 * (half + position);
    const double s = scale;
    if (replace) {
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<float>((static_cast<double>(n[2 * k]) + p[2 * k]) * s);
    } else {
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<float>(out[k] + (static_cast<double>(n[2 * k]) + p[2 * k]) * s);
    }
}

void blockOutputNewest(float* out, const float* newest, int count, float scale, bool replace) {
    const double s = scale;
    if (replace) {
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<float>(newest[2 * k] * s);
    } else {
        for (int k = 0; k < count; ++k)
            out[k] = static_cast<float>(out[k] + newest[2 * k] * s);
    }
}

void blockOutputPrevious(float* out, const float* previous, int offset, int count, float scale) {
    const float* p = previous + 2 * offset;
    const double s = scale;
    for (int k = 0; k < count; ++k)
        out[k] = static_cast<float>(out[k] + p[2 * k] * s);
}

void clearBuffer(float* buffer, int floats) {
    std::memset(buffer, 0, sizeof(float) * static_cast<size_t>(floats));
}

} // namespace kernels
