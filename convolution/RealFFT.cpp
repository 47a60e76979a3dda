#include "RealFFT.h"

#include <cmath>
#include <cstring>

#include <immintrin.h>

// The complex transform is a decimation-in-frequency radix-4 FFT (with one radix-2 pass when the
// length is not a power of four) that leaves its result in bit-reversed order, followed by the
// bit-reversal permutation. Larger transforms are traversed as a tree: a first radix-4 pass over
// the whole array, radix-4 passes over ever smaller blocks, and leaves of at most 512 floats that
// fit the first-level cache. The stepped transforms run the same pieces one step at a time, so
// both forms perform the very same operations in the very same order.
namespace fft {
namespace {

// Twiddle tables, built by prepare() for transforms of up to T = 2 x work[0] points: for every
// radix-4 block size m from 8 to T and every pair of indices (j, j + 1) below m/4, eight floats
// [cos a, sin a, cos b, sin b, cos 3a, sin 3a, cos 3b, sin 3b] with a = 2 pi j / m, b = 2 pi (j+1) / m.
// The table of size T fills the twiddle buffer (T floats); the smaller sizes follow one another in
// the work area from its fifth word on (T - 8 floats), the largest first.
struct Twiddles {
    const float* top;  // block size T
    const float* rest; // block sizes T/2, T/4, ..., 8
    int points;        // T
    const float* level(int m) const { return m == points ? top : rest + (points - 2 * m); }
};

inline Twiddles twiddles(const int* work, const float* w) {
    return {w, reinterpret_cast<const float*>(work + 4), 2 * work[0]};
}

inline __m128 signMask(bool l3, bool l2, bool l1, bool l0) {
    const int s = static_cast<int>(0x80000000u);
    return _mm_castsi128_ps(_mm_set_epi32(l3 ? s : 0, l2 ? s : 0, l1 ? s : 0, l0 ? s : 0));
}

// (yr, yi) x (c + i s) for two points: (yr c - yi s, yi c + yr s).
inline __m128 rotate(__m128 y, __m128 w) {
    const __m128 c = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 sn = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(y, c),
                      _mm_xor_ps(_mm_mul_ps(swapped, sn), signMask(false, true, false, true)));
}

// One radix-4 decimation-in-frequency pass over a block of m points. The four quarters receive the
// residues 0, 2, 1, 3 (bit-reversed), so a final bit reversal orders the whole transform. Two
// points per vector; a block of four points has no twiddles.
template <bool Inverse> void pass4(float* a, int m, const Twiddles& t) {
    const int q = m / 4;
    if (q == 1) {
        const __m128 x01 = _mm_loadu_ps(a), x23 = _mm_loadu_ps(a + 4);
        const __m128 a0 = x01, a1 = _mm_movehl_ps(x01, x01), a2 = x23, a3 = _mm_movehl_ps(x23, x23);
        const __m128 t0 = _mm_add_ps(a0, a2), t1 = _mm_sub_ps(a0, a2);
        const __m128 t2 = _mm_add_ps(a1, a3), t3 = _mm_sub_ps(a1, a3);
        const __m128 mt3 =
            _mm_xor_ps(_mm_shuffle_ps(t3, t3, _MM_SHUFFLE(2, 3, 0, 1)), signMask(false, false, true, false));
        const __m128 y0 = _mm_add_ps(t0, t2), y2 = _mm_sub_ps(t0, t2);
        const __m128 y1 = Inverse ? _mm_sub_ps(t1, mt3) : _mm_add_ps(t1, mt3);
        const __m128 y3 = Inverse ? _mm_add_ps(t1, mt3) : _mm_sub_ps(t1, mt3);
        _mm_storeu_ps(a, _mm_movelh_ps(y0, y2));
        _mm_storeu_ps(a + 4, _mm_movelh_ps(y1, y3));
        return;
    }
    const float* tw = t.level(m);
    float* p0 = a;
    float* p1 = a + 2 * q;
    float* p2 = a + 4 * q;
    float* p3 = a + 6 * q;
    const __m128 negImag = signMask(true, false, true, false); // -i x t3 = (t3i, -t3r) per point
    // The forward direction uses the conjugate twiddles.
    const __m128 direction = Inverse ? _mm_setzero_ps() : signMask(true, false, true, false);
    for (int j = 0; j < q; j += 2) {
        const int r = 2 * j;
        const __m128 a0 = _mm_loadu_ps(p0 + r), a1 = _mm_loadu_ps(p1 + r);
        const __m128 a2 = _mm_loadu_ps(p2 + r), a3 = _mm_loadu_ps(p3 + r);
        const __m128 t0 = _mm_add_ps(a0, a2), t1 = _mm_sub_ps(a0, a2);
        const __m128 t2 = _mm_add_ps(a1, a3), t3 = _mm_sub_ps(a1, a3);
        const __m128 mt3 = _mm_xor_ps(_mm_shuffle_ps(t3, t3, _MM_SHUFFLE(2, 3, 0, 1)), negImag);
        const __m128 y0 = _mm_add_ps(t0, t2), y2 = _mm_sub_ps(t0, t2);
        const __m128 y1 = Inverse ? _mm_sub_ps(t1, mt3) : _mm_add_ps(t1, mt3);
        const __m128 y3 = Inverse ? _mm_add_ps(t1, mt3) : _mm_sub_ps(t1, mt3);
        const __m128 w1 = _mm_xor_ps(_mm_loadu_ps(tw + 4 * j), direction);
        const __m128 w3 = _mm_xor_ps(_mm_loadu_ps(tw + 4 * j + 4), direction);
        const __m128 w2 = rotate(w1, w1); // w^2j = (w^j)^2
        _mm_storeu_ps(p0 + r, y0);
        _mm_storeu_ps(p1 + r, rotate(y2, w2));
        _mm_storeu_ps(p2 + r, rotate(y1, w1));
        _mm_storeu_ps(p3 + r, rotate(y3, w3));
    }
}

// The complete bit-reversed transform of one block of m points (m a power of two).
template <bool Inverse> void blockFFT(float* a, int m, const Twiddles& t) {
    int size = m;
    for (; size >= 4; size /= 4)
        for (int b = 0; b < m; b += size)
            pass4<Inverse>(a + 2 * b, size, t);
    if (size == 2) {
        for (int b = 0; b < m; b += 2) {
            float* p = a + 2 * b;
            const float xr = p[0], xi = p[1];
            p[0] = xr + p[2];
            p[1] = xi + p[3];
            p[2] = xr - p[2];
            p[3] = xi - p[3];
        }
    }
}

// Bit-reversal permutation of the points, with the index reversed in two halves from small
// tables instead of bit by bit.
void bitReverse(float* a, int points) {
    int bits = 0;
    while ((1 << bits) < points)
        ++bits;
    if (bits < 2)
        return;
    const int hiBits = bits / 2, loBits = bits - hiBits;
    int revLo[256], revHi[256];
    revLo[0] = revHi[0] = 0;
    for (int v = 1; v < (1 << loBits); ++v)
        revLo[v] = (revLo[v >> 1] >> 1) | ((v & 1) << (loBits - 1));
    for (int v = 1; v < (1 << hiBits); ++v)
        revHi[v] = (revHi[v >> 1] >> 1) | ((v & 1) << (hiBits - 1));
    char* c = reinterpret_cast<char*>(a); // one complex point is 8 bytes
    for (int hi = 0; hi < (1 << hiBits); ++hi) {
        const int low = revHi[hi];
        for (int lo = 0; lo < (1 << loBits); ++lo) {
            const int i = (hi << loBits) | lo;
            const int j = (revLo[lo] << hiBits) | low;
            if (i < j) {
                char tmp[8];
                std::memcpy(tmp, c + 8 * i, 8);
                std::memcpy(c + 8 * i, c + 8 * j, 8);
                std::memcpy(c + 8 * j, tmp, 8);
            }
        }
    }
}

// A leaf: the four blocks of a radix-4 block of plan.leafFloats floats, after that block's pass.
template <bool Inverse> void leaf(float* a, int leafIndex, const StepPlan& plan, const Twiddles& t) {
    const int leafPoints = plan.leafFloats / 2;
    float* base = a + 2 * leafIndex * leafPoints;
    const int sub = leafPoints / 4;
    for (int s = 0; s < 4; ++s)
        blockFFT<Inverse>(base + 2 * s * sub, sub, t);
}

// Step `rel` of the tree traversal of the complex transform of n floats:
// 0 the first pass; 1..L the passes over the last block of each level; 1 + L the last leaf;
// 5..12 the remaining leaves in eight chunks, each leaf preceded by the passes of the blocks it is
// the last leaf of; 10 + L the bit reversal (after a chunk sharing the step).
template <bool Inverse>
void complexStep(int rel, const StepPlan& plan, int n, float* a, int* work, float* w) {
    prepare(n, work, w);
    const Twiddles t = twiddles(work, w);
    const int points = n / 2;
    const int levels = plan.levels;
    const int leaves = points / (plan.leafFloats / 2);
    if (rel == 0)
        pass4<Inverse>(a, points, t);
    if (rel >= 1 && rel <= levels) {
        const int size = points >> (2 * rel);
        pass4<Inverse>(a + 2 * (points - size), size, t);
    }
    if (rel == 1 + levels)
        leaf<Inverse>(a, leaves - 1, plan, t);
    if (rel >= 5 && rel <= 12) {
        const int chunk = rel - 5;
        const int perChunk = (plan.leafCount + 7) / 8;
        const int first = chunk * perChunk;
        int end = first + perChunk;
        if (end > plan.leafCount)
            end = plan.leafCount;
        for (int i = first; i < end; ++i) {
            const int b = leaves - 2 - i;
            for (int d = 1; d <= levels; ++d) {
                const int shift = 2 * (levels - d);
                if (((b + 1) & ((1 << shift) - 1)) != 0)
                    continue;
                const int size = points >> (2 * d);
                pass4<Inverse>(a + 2 * (b >> shift) * size, size, t);
            }
            leaf<Inverse>(a, b, plan, t);
        }
    }
    if (rel == 10 + levels)
        bitReverse(a, points);
}

template <bool Inverse> void complexFull(int n, float* a, int* work, float* w) {
    if (n < 4)
        return;
    if (n >= 1024) {
        const StepPlan plan = stepPlan(n);
        for (int rel = 0; rel <= 10 + plan.levels; ++rel)
            complexStep<Inverse>(rel, plan, n, a, work, w);
        return;
    }
    prepare(n, work, w);
    blockFFT<Inverse>(a, n / 2, twiddles(work, w));
    bitReverse(a, n / 2);
}

void pack(int n, float* a, const float* b) {
    const int points = n / 2;
    for (int k = 0; k < points; ++k)
        a[2 * k + 1] = b[2 * k];
}

void unpack(int n, const float* a, float* b) {
    const int points = n / 2;
    for (int k = 0; k < points; ++k)
        b[2 * k] = a[2 * k + 1];
}

// Splits Z = FFT(x + iy) into X = (Z[k] + conj Z[N-k]) / 2 and Y = (Z[k] - conj Z[N-k]) / 2i for
// bins 0..N/2; bins above N/2 are left as they are.
void separate(int n, float* a, float* b) {
    const int points = n / 2;
    const int h = points / 2;
    b[0] = a[1];
    b[1] = 0.0f;
    b[2 * h] = a[2 * h + 1];
    b[2 * h + 1] = 0.0f;
    a[1] = 0.0f;
    a[2 * h + 1] = 0.0f;
    for (int k = 1; k < h; ++k) {
        const float zr = a[2 * k], zi = a[2 * k + 1];
        const float wr = a[2 * (points - k)], wi = a[2 * (points - k) + 1];
        a[2 * k] = (zr + wr) * 0.5f;
        a[2 * k + 1] = (zi - wi) * 0.5f;
        b[2 * k] = (zi + wi) * 0.5f;
        b[2 * k + 1] = (zr - wr) * -0.5f;
    }
}

// Z = X + iY over the full interleaved spectra.
void combine(int n, float* a, const float* b) {
    const int points = n / 2;
    const int h = points / 2;
    a[1] = b[0];
    a[2 * h + 1] = b[2 * h];
    for (int k = 1; k < points; ++k) {
        if (k == h)
            continue;
        a[2 * k] -= b[2 * k + 1];
        a[2 * k + 1] += b[2 * k];
    }
}

} // namespace

StepPlan stepPlan(int n) {
    StepPlan plan;
    int m = n;
    int levels = 0;
    while (m > 512) {
        m /= 4;
        ++levels;
    }
    plan.levels = levels;
    plan.count = levels + 15;
    plan.leafCount = n / m - 1;
    plan.leafFloats = m;
    return plan;
}

void prepare(int n, int* work, float* w) {
    if (n <= 4 * work[0])
        return;
    const int points = n / 2;
    const double turn = 2.0 * 3.14159265358979323846;
    float* rest = reinterpret_cast<float*>(work + 4);
    for (int m = points; m >= 8; m /= 2) {
        float* table = m == points ? w : rest + (points - 2 * m);
        for (int j = 0; j < m / 4; j += 2) {
            float* e = table + 4 * j;
            for (int k = 0; k < 2; ++k) {
                const double angle = turn * (j + k) / m;
                e[2 * k] = static_cast<float>(std::cos(angle));
                e[2 * k + 1] = static_cast<float>(std::sin(angle));
                e[4 + 2 * k] = static_cast<float>(std::cos(3 * angle));
                e[4 + 2 * k + 1] = static_cast<float>(std::sin(3 * angle));
            }
        }
    }
    work[0] = n / 4;
    work[1] = points;
}

void complexForward(int n, float* a, int* work, float* w) {
    complexFull<false>(n, a, work, w);
}
void complexInverse(int n, float* a, int* work, float* w) {
    complexFull<true>(n, a, work, w);
}

void forward2(int n, float* a, float* b, int* work, float* w) {
    pack(n, a, b);
    complexForward(n, a, work, w);
    separate(n, a, b);
    group(a, n);
    group(b, n);
}

void forward1(int n, float* a, int* work, float* w) {
    complexForward(n, a, work, w);
    group(a, n);
}

void inverse2(int n, float* a, float* b, int* work, float* w) {
    ungroup(a, n);
    ungroup(b, n);
    combine(n, a, b);
    complexInverse(n, a, work, w);
    unpack(n, a, b);
}

void inverse1(int n, float* a, int* work, float* w) {
    ungroup(a, n);
    complexInverse(n, a, work, w);
}

void forward2Step(int step, const StepPlan& plan, int n, float* a, float* b, int* work, float* w) {
    const int levels = plan.levels;
    if (step == 0)
        pack(n, a, b);
    if (step >= 1 && step <= 11 + levels)
        complexStep<false>(step - 1, plan, n, a, work, w);
    if (step == 12 + levels)
        separate(n, a, b);
    if (step == 13 + levels)
        group(a, n);
    if (step == 14 + levels)
        group(b, n);
}

void forward1Step(int step, const StepPlan& plan, int n, float* a, int* work, float* w) {
    const int levels = plan.levels;
    if (step >= 1 && step <= 11 + levels)
        complexStep<false>(step - 1, plan, n, a, work, w);
    if (step == 13 + levels)
        group(a, n);
}

void inverse2Step(int step, const StepPlan& plan, int n, float* a, float* b, int* work, float* w) {
    const int levels = plan.levels;
    if (step == 0)
        ungroup(a, n);
    if (step == 1)
        ungroup(b, n);
    if (step == 2)
        combine(n, a, b);
    if (step >= 3 && step <= 13 + levels)
        complexStep<true>(step - 3, plan, n, a, work, w);
    if (step == 14 + levels)
        unpack(n, a, b);
}

void inverse1Step(int step, const StepPlan& plan, int n, float* a, int* work, float* w) {
    const int levels = plan.levels;
    if (step == 0)
        ungroup(a, n);
    if (step >= 3 && step <= 13 + levels)
        complexStep<true>(step - 3, plan, n, a, work, w);
}

void group(float* buffer, int n) {
    const int groups = n / 16 + 1; // N/8 + 1 with N = n/2
    for (int g = 0; g < groups; ++g) {
        float* f = buffer + 8 * g;
        const float f1 = f[1], f2 = f[2], f3 = f[3], f4 = f[4], f5 = f[5], f6 = f[6];
        f[1] = f2;
        f[2] = f4;
        f[3] = f6;
        f[4] = f1;
        f[5] = f3;
        f[6] = f5;
    }
}

void ungroup(float* buffer, int n) {
    const int points = n / 2;
    const int groups = points / 8 + 1;
    // Mirrors of bins 1..N/2-4, read from the grouped layout; they land above float N + 8, outside
    // the grouped area.
    for (int g = 0; g + 1 < groups - 1; ++g) {
        const float* f = buffer + 8 * g;
        for (int t = 1; t <= 4; ++t) {
            const float re = t < 4 ? f[t] : f[8];
            const float im = t < 4 ? f[4 + t] : f[12];
            const int mirror = points - 4 * g - t;
            buffer[2 * mirror] = re;
            buffer[2 * mirror + 1] = -im;
        }
    }
    for (int g = 0; g < groups; ++g) {
        float* f = buffer + 8 * g;
        const float f1 = f[1], f2 = f[2], f3 = f[3], f4 = f[4], f5 = f[5], f6 = f[6];
        f[1] = f4;
        f[2] = f1;
        f[3] = f5;
        f[4] = f2;
        f[5] = f6;
        f[6] = f3;
    }
    const int h = points / 2;
    for (int t = 1; t <= 3 && t < h; ++t) {
        buffer[2 * (h + t)] = buffer[2 * (h - t)];
        buffer[2 * (h + t) + 1] = -buffer[2 * (h - t) + 1];
    }
}

} // namespace fft
