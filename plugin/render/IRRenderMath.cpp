#include "IRRenderMath.h"

#include "LaneVector.h"

#include <cstring>

namespace {

#define ONDEVAR_READ_INLINE inline __attribute__((always_inline))

// Vectors are passed by reference only: they never cross a call boundary, so the generic and the
// AVX build of the read loop share these helpers without a calling-convention difference.

// interpolate6 on its six taps (tap[t] = y[i + t - 2]); T is float, or a vector of reads in lanes.
template <class T> ONDEVAR_READ_INLINE void interpolateTaps(const T (&tap)[6], const T& frac, T& result) {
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
    result = ((((c5 * z + c4) * z + c3) * z + c2) * z + c1) * z + c0;
}

typedef float Float8 __attribute__((vector_size(32)));

ONDEVAR_READ_INLINE void load4(const float* p, Float4& v) {
    std::memcpy(&v, p, sizeof v);
}

// Reads of N = 4 or 8 positions at once, in the lanes of one float vector; read k + 4 sits in the
// high four lanes of the vector whose low four hold read k. R::piece(row, offset, v) loads
// row[k][offset .. offset + 3] of each read into v[k] (k = 0 .. 3), unaligned; R::join puts the
// values of reads 0-3 and 4-7 into one vector.
template <int N> struct ReadLanes;

template <> struct ReadLanes<4> {
    typedef Float4 F;
    static ONDEVAR_READ_INLINE void piece(const float* const* row, int offset, F (&v)[4]) {
        load4(row[0] + offset, v[0]);
        load4(row[1] + offset, v[1]);
        load4(row[2] + offset, v[2]);
        load4(row[3] + offset, v[3]);
    }
    static ONDEVAR_READ_INLINE void join(const Float4& low, const Float4&, F& v) { v = low; }
};

template <> struct ReadLanes<8> {
    typedef Float8 F;
    static ONDEVAR_READ_INLINE void join(const Float4& low, const Float4& high, F& v) {
        v = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    static ONDEVAR_READ_INLINE void piece(const float* const* row, int offset, F (&v)[4]) {
        Float4 low[4], high[4];
        ReadLanes<4>::piece(row, offset, low);
        ReadLanes<4>::piece(row + 4, offset, high);
        join(low[0], high[0], v[0]);
        join(low[1], high[1], v[1]);
        join(low[2], high[2], v[2]);
        join(low[3], high[3], v[3]);
    }
};

// Shuffles within each group of four lanes. pairs: {a0, b0, a1, b1} (low) or {a2, b2, a3, b3}
// (high); halves: {a0, a1, b0, b1} (low) or {a2, a3, b2, b3} (high).
ONDEVAR_READ_INLINE void pairs(const Float4& a, const Float4& b, Float4& low, Float4& high) {
    low = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    high = __builtin_shufflevector(a, b, 2, 6, 3, 7);
}
ONDEVAR_READ_INLINE void halves(const Float4& a, const Float4& b, Float4& low, Float4& high) {
    low = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    high = __builtin_shufflevector(a, b, 2, 3, 6, 7);
}
ONDEVAR_READ_INLINE void pairs(const Float8& a, const Float8& b, Float8& low, Float8& high) {
    low = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    high = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
}
ONDEVAR_READ_INLINE void halves(const Float8& a, const Float8& b, Float8& low, Float8& high) {
    low = __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13);
    high = __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15);
}

// tap[t] lane k = row[k][t]: the six taps of each read (row[k] = y + index - 2) in the lanes. Each
// window is loaded as two overlapping pieces of four, taps 0-3 and taps 2-5, and the pieces are
// transposed, so no value outside the six taps is touched (a read near the end of the buffer
// stays inside it).
template <int N>
ONDEVAR_READ_INLINE void gatherTaps(const float* const* row, typename ReadLanes<N>::F (&tap)[6]) {
    typedef typename ReadLanes<N>::F F;
    F a[4], b[4];
    ReadLanes<N>::piece(row, 0, a);
    ReadLanes<N>::piece(row, 2, b);
    F low01, high01, low23, high23, end01, end23, unused;
    pairs(a[0], a[1], low01, high01);
    pairs(a[2], a[3], low23, high23);
    pairs(b[0], b[1], unused, end01);
    pairs(b[2], b[3], unused, end23);
    halves(low01, low23, tap[0], tap[1]);
    halves(high01, high23, tap[2], tap[3]);
    halves(end01, end23, tap[4], tap[5]);
}

// Four positions from pos on, one addition at a time; pos moves on to the next.
ONDEVAR_READ_INLINE void nextPositions(double& pos, double step, Double4& at) {
    const double a0 = pos;
    const double a1 = a0 + step;
    const double a2 = a1 + step;
    const double a3 = a2 + step;
    pos = a3 + step;
    at = Double4{a0, a1, a2, a3};
}

// index = trunc(at) and frac = float(at - index) of four positions; row[k] = y + index[k] - 2.
// Positions lie in the int range (below endPos), where the 64-bit truncation used for the
// addresses and the 32-bit one used for the fractions agree.
ONDEVAR_READ_INLINE void splitPositions(const float* y, const Double4& at, const float** row, Float4& frac) {
    row[0] = y + static_cast<long long>(at[0]) - 2;
    row[1] = y + static_cast<long long>(at[1]) - 2;
    row[2] = y + static_cast<long long>(at[2]) - 2;
    row[3] = y + static_cast<long long>(at[3]) - 2;
    const Int4 index = __builtin_convertvector(at, Int4);
    frac = __builtin_convertvector(at - __builtin_convertvector(index, Double4), Float4);
}

// The read loop of interpolateRun, N reads at a time; stops before the first group that would pass
// end or reach endPos.
template <int N>
ONDEVAR_READ_INLINE long long readGroups(const float* y, float* out, long long idx, long long end,
                                         double& pos, double step, double endPos) {
    typedef ReadLanes<N> R;
    typedef typename R::F F;
    double at = pos; // a local copy: pos itself would be stored after every store to out
    while (idx + N <= end) {
        // Reads 0-3, and 4-7 when there are eight.
        double next = at;
        Double4 atLow, atHigh;
        nextPositions(next, step, atLow);
        if (N == 8)
            nextPositions(next, step, atHigh);
        else
            atHigh = atLow;
        // Positions do not decrease, so the last one decides.
        if (!(atHigh[3] < endPos))
            break;
        const float* row[8];
        Float4 fracLow, fracHigh;
        splitPositions(y, atLow, row, fracLow);
        if (N == 8)
            splitPositions(y, atHigh, row + 4, fracHigh);
        else
            fracHigh = fracLow;
        F frac, tap[6], result;
        R::join(fracLow, fracHigh, frac);
        gatherTaps<N>(row, tap);
        interpolateTaps(tap, frac, result);
        std::memcpy(out + idx, &result, sizeof result);
        idx += N;
        at = next;
    }
    pos = at;
    return idx;
}

long long readNarrow(const float* y, float* out, long long idx, long long end, double& pos, double step,
                     double endPos) {
    return readGroups<4>(y, out, idx, end, pos, step, endPos);
}

__attribute__((target("avx"))) long long readWide(const float* y, float* out, long long idx, long long end,
                                                  double& pos, double step, double endPos) {
    idx = readGroups<8>(y, out, idx, end, pos, step, endPos);
    return readGroups<4>(y, out, idx, end, pos, step, endPos);
}

} // namespace

float interpolate6(const float* y, int i, float frac) {
    const float tap[6] = {y[i - 2], y[i - 1], y[i], y[i + 1], y[i + 2], y[i + 3]};
    float result;
    interpolateTaps(tap, frac, result);
    return result;
}

void interpolate6x4(const float* y, const int* index, const float* frac, float* out) {
    const float* row[4];
    for (int k = 0; k < 4; ++k)
        row[k] = y + index[k] - 2;
    Float4 tap[6], f, result;
    gatherTaps<4>(row, tap);
    load4(frac, f);
    interpolateTaps(tap, f, result);
    std::memcpy(out, &result, sizeof result);
}

long long interpolateRun(const float* y, float* out, long long idx, long long end, double& pos, double step,
                         double endPos, bool allowWide) {
    // The compiler's processor check includes the operating system's saving of the wide registers.
    if (allowWide && __builtin_cpu_supports("avx"))
        idx = readWide(y, out, idx, end, pos, step, endPos);
    else
        idx = readNarrow(y, out, idx, end, pos, step, endPos);
    for (; idx < end && pos < endPos; ++idx, pos += step) {
        const int i = static_cast<int>(pos);
        out[idx] = interpolate6(y, i, static_cast<float>(pos - i));
    }
    return idx;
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
