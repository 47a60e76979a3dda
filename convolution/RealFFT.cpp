#include "RealFFT.h"

#include "CpuFeatures.h"

#include <cmath>
#include <cstdint>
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

// The pass below for four points per vector on processors with AVX: every lane performs the
// operations of the two-point form in the same order (no fused multiply-add), so the results are
// identical.
__attribute__((target("avx"))) inline __m256 signMask256(bool l1, bool l0) {
    const int s = static_cast<int>(0x80000000u);
    const int h = l1 ? s : 0, l = l0 ? s : 0;
    return _mm256_castsi256_ps(_mm256_set_epi32(h, l, h, l, h, l, h, l));
}

__attribute__((target("avx"))) inline __m256 rotate256(__m256 y, __m256 w) {
    const __m256 c = _mm256_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
    const __m256 sn = _mm256_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
    const __m256 swapped = _mm256_shuffle_ps(y, y, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm256_add_ps(_mm256_mul_ps(y, c),
                         _mm256_xor_ps(_mm256_mul_ps(swapped, sn), signMask256(false, true)));
}

template <bool Inverse> __attribute__((target("avx"))) void pass4AVX(float* a, int q, const float* tw) {
    float* p0 = a;
    float* p1 = a + 2 * q;
    float* p2 = a + 4 * q;
    float* p3 = a + 6 * q;
    const __m256 negImag = signMask256(true, false);
    const __m256 direction = Inverse ? _mm256_setzero_ps() : signMask256(true, false);
    for (int j = 0; j < q; j += 4) {
        const int r = 2 * j;
        const __m256 a0 = _mm256_loadu_ps(p0 + r), a1 = _mm256_loadu_ps(p1 + r);
        const __m256 a2 = _mm256_loadu_ps(p2 + r), a3 = _mm256_loadu_ps(p3 + r);
        const __m256 t0 = _mm256_add_ps(a0, a2), t1 = _mm256_sub_ps(a0, a2);
        const __m256 t2 = _mm256_add_ps(a1, a3), t3 = _mm256_sub_ps(a1, a3);
        const __m256 mt3 = _mm256_xor_ps(_mm256_shuffle_ps(t3, t3, _MM_SHUFFLE(2, 3, 0, 1)), negImag);
        const __m256 y0 = _mm256_add_ps(t0, t2), y2 = _mm256_sub_ps(t0, t2);
        const __m256 y1 = Inverse ? _mm256_sub_ps(t1, mt3) : _mm256_add_ps(t1, mt3);
        const __m256 y3 = Inverse ? _mm256_add_ps(t1, mt3) : _mm256_sub_ps(t1, mt3);
        // Table entries of points (j, j+1) and (j+2, j+3): [w1 w1 w3 w3] each.
        const __m256 e0 = _mm256_loadu_ps(tw + 4 * j), e1 = _mm256_loadu_ps(tw + 4 * j + 8);
        const __m256 w1 = _mm256_xor_ps(_mm256_permute2f128_ps(e0, e1, 0x20), direction);
        const __m256 w3 = _mm256_xor_ps(_mm256_permute2f128_ps(e0, e1, 0x31), direction);
        const __m256 w2 = rotate256(w1, w1);
        _mm256_storeu_ps(p0 + r, y0);
        _mm256_storeu_ps(p1 + r, rotate256(y2, w2));
        _mm256_storeu_ps(p2 + r, rotate256(y1, w1));
        _mm256_storeu_ps(p3 + r, rotate256(y3, w3));
    }
}

const bool kUseAVX = cpuHasAVX();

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
    if (kUseAVX && q >= 4) {
        pass4AVX<Inverse>(a, q, tw);
        return;
    }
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

// The radix-4 pass over every block of four points of m points: the four-point pass above, with
// the pairs (t0, t2) and (t1, t3) of a block in one vector each, so that both halves of every
// vector are used. y0 = t0 + t2, y2 = t0 + (-t2), y1 and y3 = t1 +/- (-i t3): the same sums in
// each lane.
template <bool Inverse> void lastPass4(float* a, int m) {
    const __m128 negHigh = signMask(true, true, false, false);
    // Forward (t3i, -t3r, -t3i, t3r); inverse the opposite signs.
    const __m128 rotSigns = Inverse ? signMask(true, false, false, true) : signMask(false, true, true, false);
    for (int b = 0; b < m; b += 4) {
        float* p = a + 2 * b;
        const __m128 x01 = _mm_loadu_ps(p), x23 = _mm_loadu_ps(p + 4);
        const __m128 s = _mm_add_ps(x01, x23); // t0, t2
        const __m128 d = _mm_sub_ps(x01, x23); // t1, t3
        const __m128 y02 = _mm_add_ps(_mm_movelh_ps(s, s), _mm_xor_ps(_mm_movehl_ps(s, s), negHigh));
        const __m128 t33 = _mm_movehl_ps(d, d);
        const __m128 r = _mm_xor_ps(_mm_shuffle_ps(t33, t33, _MM_SHUFFLE(2, 3, 0, 1)), rotSigns);
        _mm_storeu_ps(p, y02);
        _mm_storeu_ps(p + 4, _mm_add_ps(_mm_movelh_ps(d, d), r));
    }
}

// The complete bit-reversed transform of one block of m points (m a power of two).
template <bool Inverse> void blockFFT(float* a, int m, const Twiddles& t) {
    int size = m;
    for (; size > 4; size /= 4)
        for (int b = 0; b < m; b += size)
            pass4<Inverse>(a + 2 * b, size, t);
    if (size == 4) {
        lastPass4<Inverse>(a, m);
        size = 1;
    }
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

// Bit-reversal permutation of the points. An index of 2b + mid bits (mid 0 or 1) is read as a high
// part h and a low part l of b bits each around the middle bit m; its reversal is (rev l, m, rev h).
// Writing l = rev l', the pairs to swap are (h, m, rev l') and (l', m, rev h) for every l' > h, so
// the loops visit each swap once, without tests. Part `part` of `parts` takes the rows (m, h) whose
// swaps start in that share of all swaps; every swap moves its own two points, so the parts run in
// turn make exactly the swaps of the whole permutation.
void bitReverse(float* a, int points, int part = 0, int parts = 1) {
    int bits = 0;
    while ((1 << bits) < points)
        ++bits;
    if (bits < 2)
        return;
    const int b = bits / 2, mid = bits & 1, side = 1 << b;
    int rev[256];
    rev[0] = 0;
    for (int v = 1; v < side; ++v)
        rev[v] = (rev[v >> 1] >> 1) | ((v & 1) << (b - 1));
    char* p = reinterpret_cast<char*>(a); // one complex point is 8 bytes, moved as a whole
    const int highShift = b + mid;
    const int64_t total = static_cast<int64_t>(mid + 1) * side * (side - 1) / 2;
    int64_t before = 0; // swaps of the rows before this one
    for (int m = 0; m <= mid; ++m) {
        const int middle = m << b;
        for (int h = 0; h < side; ++h) {
            const int64_t row = side - 1 - h;
            const bool mine = before * parts / total == part;
            before += row;
            if (!mine)
                continue;
            char* rowI = p + 8 * ((h << highShift) | middle);
            const int tailJ = middle | rev[h];
            for (int lp = h + 1; lp < side; ++lp) {
                char* x = rowI + 8 * rev[lp];
                char* y = p + 8 * ((lp << highShift) | tailJ);
                uint64_t tx, ty;
                std::memcpy(&tx, x, 8);
                std::memcpy(&ty, y, 8);
                std::memcpy(x, &ty, 8);
                std::memcpy(y, &tx, 8);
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

// The last step of the complex transform's traversal.
inline int lastComplexStep(const StepPlan& plan) {
    return 9 + plan.levels + plan.reverseSteps;
}

// Step `rel` of the tree traversal of the complex transform of n floats:
// 0 the first pass; 1..L the passes over the last block of each level; 1 + L the last leaf;
// 5..12 the remaining leaves in eight chunks, each leaf preceded by the passes of the blocks it is
// the last leaf of; 10 + L .. 10 + L + R - 1 the bit reversal in R parts (after a chunk sharing
// the first of them).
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
    if (rel >= 10 + levels && rel < 10 + levels + plan.reverseSteps)
        bitReverse(a, points, rel - 10 - levels, plan.reverseSteps);
}

template <bool Inverse> void complexFull(int n, float* a, int* work, float* w) {
    if (n < 4)
        return;
    if (n >= 1024) {
        const StepPlan plan = stepPlan(n);
        for (int rel = 0; rel <= lastComplexStep(plan); ++rel)
            complexStep<Inverse>(rel, plan, n, a, work, w);
        return;
    }
    prepare(n, work, w);
    blockFFT<Inverse>(a, n / 2, twiddles(work, w));
    bitReverse(a, n / 2);
}

// Moves the real parts of b into the imaginary parts of a.
void pack(int n, float* a, const float* b) {
    const int points = n / 2;
    int k = 0;
    for (; k + 2 <= points; k += 2) {
        const __m128 x = _mm_loadu_ps(a + 2 * k), y = _mm_loadu_ps(b + 2 * k);
        const __m128 re = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_ps(a + 2 * k, _mm_unpacklo_ps(re, im));
    }
    for (; k < points; ++k)
        a[2 * k + 1] = b[2 * k];
}

// Moves the imaginary parts of a into the real parts of b.
void unpack(int n, const float* a, float* b) {
    const int points = n / 2;
    int k = 0;
    for (; k + 2 <= points; k += 2) {
        const __m128 x = _mm_loadu_ps(a + 2 * k), y = _mm_loadu_ps(b + 2 * k);
        const __m128 im = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 keep = _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(b + 2 * k, _mm_unpacklo_ps(im, keep));
    }
    for (; k < points; ++k)
        b[2 * k] = a[2 * k + 1];
}

// Splits Z = FFT(x + iy) into X = (Z[k] + conj Z[N-k]) / 2 and Y = (Z[k] - conj Z[N-k]) / 2i for
// bins 0..N/2; bins above N/2 are left as they are. Two bins per vector, each lane computing the
// very expression of the one-bin form.
void separate(int n, float* a, float* b) {
    const int points = n / 2;
    const int h = points / 2;
    b[0] = a[1];
    b[1] = 0.0f;
    b[2 * h] = a[2 * h + 1];
    b[2 * h + 1] = 0.0f;
    a[1] = 0.0f;
    a[2 * h + 1] = 0.0f;
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 halfSigned = _mm_setr_ps(0.5f, -0.5f, 0.5f, -0.5f);
    int k = 1;
    for (; k + 2 <= h; k += 2) {
        const __m128 z = _mm_loadu_ps(a + 2 * k); // zr k, zi k, zr k+1, zi k+1
        const __m128 m = _mm_loadu_ps(a + 2 * (points - k - 1));
        const __m128 w = _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)); // wr k, wi k, wr k+1, wi k+1
        const __m128 sum = _mm_add_ps(z, w), diff = _mm_sub_ps(z, w);
        // a: (zr + wr, zi - wi); b: (zi + wi, zr - wr) x (0.5, -0.5)
        const __m128 sd = _mm_shuffle_ps(sum, diff, _MM_SHUFFLE(3, 1, 2, 0));  // s0 s2 d1 d3
        const __m128 av = _mm_shuffle_ps(sd, sd, _MM_SHUFFLE(3, 1, 2, 0));     // s0 d1 s2 d3
        const __m128 sd2 = _mm_shuffle_ps(sum, diff, _MM_SHUFFLE(2, 0, 3, 1)); // s1 s3 d0 d2
        const __m128 bv = _mm_shuffle_ps(sd2, sd2, _MM_SHUFFLE(3, 1, 2, 0));   // s1 d0 s3 d2
        _mm_storeu_ps(a + 2 * k, _mm_mul_ps(av, half));
        _mm_storeu_ps(b + 2 * k, _mm_mul_ps(bv, halfSigned));
    }
    for (; k < h; ++k) {
        const float zr = a[2 * k], zi = a[2 * k + 1];
        const float wr = a[2 * (points - k)], wi = a[2 * (points - k) + 1];
        a[2 * k] = (zr + wr) * 0.5f;
        a[2 * k + 1] = (zi - wi) * 0.5f;
        b[2 * k] = (zi + wi) * 0.5f;
        b[2 * k + 1] = (zr - wr) * -0.5f;
    }
}

// Points k..k+3 of an interleaved spectrum as their real parts and their imaginary parts.
inline void loadPoints(const float* a, int k, __m128& re, __m128& im) {
    const __m128 p01 = _mm_loadu_ps(a + 2 * k), p23 = _mm_loadu_ps(a + 2 * k + 4);
    re = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
}

// Points N-k, N-k-1, N-k-2, N-k-3 (taken mod N) of an interleaved spectrum of N points.
inline void loadMirrors(const float* a, int k, int points, __m128& re, __m128& im) {
    if (k == 0) {
        const auto point = [&](int j) {
            const float* p = a + 2 * ((points - j) & (points - 1));
            return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
        };
        const __m128 p01 = _mm_movelh_ps(point(0), point(1)), p23 = _mm_movelh_ps(point(2), point(3));
        re = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
        return;
    }
    // Points N-k-3..N-k in memory order, reversed.
    const __m128 p32 = _mm_loadu_ps(a + 2 * (points - k - 3)), p10 = _mm_loadu_ps(a + 2 * (points - k - 1));
    re = _mm_shuffle_ps(p10, p32, _MM_SHUFFLE(0, 2, 0, 2));
    im = _mm_shuffle_ps(p10, p32, _MM_SHUFFLE(1, 3, 1, 3));
}

// Z = X + iY over the full interleaved spectra: (Xr - Yi, Xi + Yr), with bins 0 and N/2 taking
// the real Y as their imaginary part.
void combine(int n, float* a, const float* b) {
    const int points = n / 2;
    const int h = points / 2;
    const float a0 = a[0], ah = a[2 * h];
    const __m128 negRe =
        _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(0x80000000u), 0, static_cast<int>(0x80000000u), 0));
    int k = 0;
    for (; k + 2 <= points; k += 2) {
        const __m128 y = _mm_loadu_ps(b + 2 * k);
        const __m128 iy = _mm_xor_ps(_mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 3, 0, 1)), negRe); // -Yi, Yr
        _mm_storeu_ps(a + 2 * k, _mm_add_ps(_mm_loadu_ps(a + 2 * k), iy));
    }
    for (; k < points; ++k) {
        a[2 * k] -= b[2 * k + 1];
        a[2 * k + 1] += b[2 * k];
    }
    a[0] = a0;
    a[1] = b[0];
    a[2 * h] = ah;
    a[2 * h + 1] = b[2 * h];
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
    // The bit reversal of the large transforms is the dearest single piece of work: it is cut in
    // four (it is a step of its own from three levels on).
    plan.reverseSteps = levels >= 3 ? 4 : 1;
    plan.count = levels + 14 + plan.reverseSteps;
    plan.leafCount = n / m - 1;
    plan.leafFloats = m;
    return plan;
}

namespace {

// Per complex point of the whole transform: a radix-4 pass, the bit reversal and the whole-buffer
// steps of the real transforms; per point of a leaf, its four sub-transforms. Measured inside a
// running stereo convolver (the buffers partly evicted by the other stages' work between steps);
// only the proportions matter.
constexpr double kFirstPassPerPoint = 0.55;
constexpr double kPassPerPoint = 0.45;
constexpr double kBitReversePerPoint = 2.0;
constexpr double kLeafPerPoint = 3.3;
constexpr double kPackPerPoint = 1.35;
constexpr double kUnpackPerPoint = 0.95;
constexpr double kSeparatePerPoint = 0.72;
constexpr double kCombinePerPoint = 0.76;
constexpr double kGroupPerPoint = 0.18;
constexpr double kUngroupPerPoint = 0.78;

// Cost of complexStep(rel): the same traversal, counting instead of transforming.
double complexStepCost(int rel, const StepPlan& plan, int n) {
    const int points = n / 2;
    const int levels = plan.levels;
    const int leafPoints = plan.leafFloats / 2;
    const int leaves = points / leafPoints;
    double cost = 0.0;
    if (rel == 0)
        cost += kFirstPassPerPoint * points;
    if (rel >= 1 && rel <= levels)
        cost += kPassPerPoint * (points >> (2 * rel));
    if (rel == 1 + levels)
        cost += kLeafPerPoint * leafPoints;
    if (rel >= 5 && rel <= 12) {
        const int perChunk = (plan.leafCount + 7) / 8;
        const int first = (rel - 5) * perChunk;
        const int end = first + perChunk < plan.leafCount ? first + perChunk : plan.leafCount;
        for (int i = first; i < end; ++i) {
            const int b = leaves - 2 - i;
            for (int d = 1; d <= levels; ++d) {
                const int shift = 2 * (levels - d);
                if (((b + 1) & ((1 << shift) - 1)) == 0)
                    cost += kPassPerPoint * (points >> (2 * d));
            }
            cost += kLeafPerPoint * leafPoints;
        }
    }
    if (rel >= 10 + levels && rel < 10 + levels + plan.reverseSteps)
        cost += kBitReversePerPoint * points / plan.reverseSteps;
    return cost;
}

} // namespace

double stepCost(int step, const StepPlan& plan, int n, bool inverse, bool pair) {
    const int last = lastComplexStep(plan);
    const double points = n / 2;
    double cost = 0.0;
    if (!inverse) {
        if (step == 0 && pair)
            cost += kPackPerPoint * points;
        if (step >= 1 && step <= last + 1)
            cost += complexStepCost(step - 1, plan, n);
        if (step == last + 2 && pair)
            cost += kSeparatePerPoint * points;
        if (step == last + 3 || (step == last + 4 && pair))
            cost += kGroupPerPoint * points;
    } else {
        if (step == 0 || (step == 1 && pair))
            cost += kUngroupPerPoint * points;
        if (step == 2 && pair)
            cost += kCombinePerPoint * points;
        if (step >= 3 && step <= last + 3)
            cost += complexStepCost(step - 3, plan, n);
        if (step == last + 4 && pair)
            cost += kUnpackPerPoint * points;
    }
    return cost;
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
    forward2Packed(n, a, b, work, w);
}

void forward2Packed(int n, float* a, float* b, int* work, float* w) {
    complexForward(n, a, work, w);
    separate(n, a, b);
    group(a, n);
    group(b, n);
}

void forward1(int n, float* a, int* work, float* w) {
    complexForward(n, a, work, w);
    group(a, n);
}

// The separation and the grouping of forward2Packed in one pass that writes the grouped spectra
// to buffers of their own: every bin is computed by the very expressions of separate(), so the
// spectra are the same bit for bit.
void forward2PackedInto(int n, float* a, float* outA, float* outB, int* work, float* w) {
    complexForward(n, a, work, w);
    const int points = n / 2;
    const int h = points / 2;
    const __m128 half = _mm_set1_ps(0.5f), minusHalf = _mm_set1_ps(-0.5f);
    for (int k = 0; k < h; k += 4) {
        __m128 zr, zi, wr, wi;
        loadPoints(a, k, zr, zi);
        loadMirrors(a, k, points, wr, wi);
        float* x = outA + 2 * k;
        float* y = outB + 2 * k;
        _mm_storeu_ps(x, _mm_mul_ps(_mm_add_ps(zr, wr), half));
        _mm_storeu_ps(x + 4, _mm_mul_ps(_mm_sub_ps(zi, wi), half));
        _mm_storeu_ps(y, _mm_mul_ps(_mm_add_ps(zi, wi), half));
        _mm_storeu_ps(y + 4, _mm_mul_ps(_mm_sub_ps(zr, wr), minusHalf));
    }
    // Bins 0 and N/2 are real in both spectra. Above N/2 (the padding of the last group) the
    // first spectrum keeps the transform's own bins and the second holds zeros.
    outA[0] = a[0];
    outA[4] = 0.0f;
    outB[0] = a[1];
    outB[4] = 0.0f;
    float* x = outA + 2 * h;
    float* y = outB + 2 * h;
    for (int k = 0; k < 4; ++k) {
        x[k] = a[2 * (h + k)];
        x[4 + k] = a[2 * (h + k) + 1];
        y[k] = y[4 + k] = 0.0f;
    }
    x[4] = 0.0f;
    y[0] = a[2 * h + 1];
}

void forward1Into(int n, float* a, float* out, int* work, float* w) {
    complexForward(n, a, work, w);
    const int points = n / 2;
    for (int k = 0; k <= points / 2; k += 4) {
        __m128 re, im;
        loadPoints(a, k, re, im);
        _mm_storeu_ps(out + 2 * k, re);
        _mm_storeu_ps(out + 2 * k + 4, im);
    }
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
    const int last = lastComplexStep(plan);
    if (step == 0)
        pack(n, a, b);
    if (step >= 1 && step <= last + 1)
        complexStep<false>(step - 1, plan, n, a, work, w);
    if (step == last + 2)
        separate(n, a, b);
    if (step == last + 3)
        group(a, n);
    if (step == last + 4)
        group(b, n);
}

void forward1Step(int step, const StepPlan& plan, int n, float* a, int* work, float* w) {
    const int last = lastComplexStep(plan);
    if (step >= 1 && step <= last + 1)
        complexStep<false>(step - 1, plan, n, a, work, w);
    if (step == last + 3)
        group(a, n);
}

void inverse2Step(int step, const StepPlan& plan, int n, float* a, float* b, int* work, float* w) {
    const int last = lastComplexStep(plan);
    if (step == 0)
        ungroup(a, n);
    if (step == 1)
        ungroup(b, n);
    if (step == 2)
        combine(n, a, b);
    if (step >= 3 && step <= last + 3)
        complexStep<true>(step - 3, plan, n, a, work, w);
    if (step == last + 4)
        unpack(n, a, b);
}

void inverse1Step(int step, const StepPlan& plan, int n, float* a, int* work, float* w) {
    const int last = lastComplexStep(plan);
    if (step == 0)
        ungroup(a, n);
    if (step >= 3 && step <= last + 3)
        complexStep<true>(step - 3, plan, n, a, work, w);
}

void group(float* buffer, int n) {
    const int groups = n / 16 + 1; // N/8 + 1 with N = n/2
    for (int g = 0; g < groups; ++g) {
        float* f = buffer + 8 * g;
        const __m128 x0 = _mm_loadu_ps(f), x1 = _mm_loadu_ps(f + 4);
        _mm_storeu_ps(f, _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(f + 4, _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1)));
    }
}

void ungroup(float* buffer, int n) {
    const int points = n / 2;
    const int groups = points / 8 + 1;
    // Mirrors of bins 1..N/2-4, read from the grouped layout; they land above float N + 8, outside
    // the grouped area. Bins 4g+1..4g+4 go to points 4g+4..4g+1 below N, in that order.
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    for (int g = 0; g + 1 < groups - 1; ++g) {
        const float* f = buffer + 8 * g;
        const __m128 re = _mm_loadu_ps(f + 1);   // Re 4g+1..4g+3, Im 4g
        const __m128 im = _mm_loadu_ps(f + 5);   // Im 4g+1..4g+3, Re 4g+4
        const __m128 next = _mm_loadu_ps(f + 8); // Re 4g+4, ...
        const __m128 nextIm = _mm_load_ss(f + 12);
        // Reversed: re4 re3 re2 re1 and im4 im3 im2 im1.
        const __m128 re32 = _mm_shuffle_ps(re, re, _MM_SHUFFLE(0, 0, 1, 2));    // re3 re2 . .
        const __m128 im32 = _mm_shuffle_ps(im, im, _MM_SHUFFLE(0, 0, 1, 2));    // im3 im2 . .
        const __m128 r41 = _mm_shuffle_ps(next, re, _MM_SHUFFLE(0, 0, 0, 0));   // re4 re4 re1 re1
        const __m128 i41 = _mm_shuffle_ps(nextIm, im, _MM_SHUFFLE(0, 0, 0, 0)); // im4 im4 im1 im1
        const __m128 rr = _mm_shuffle_ps(r41, re32, _MM_SHUFFLE(1, 0, 2, 0));   // re4 re1 re3 re2
        const __m128 ii = _mm_shuffle_ps(i41, im32, _MM_SHUFFLE(1, 0, 2, 0));   // im4 im1 im3 im2
        const __m128 rRev = _mm_shuffle_ps(rr, rr, _MM_SHUFFLE(1, 3, 2, 0));    // re4 re3 re2 re1
        const __m128 iRev = _mm_xor_ps(_mm_shuffle_ps(ii, ii, _MM_SHUFFLE(1, 3, 2, 0)), sign);
        float* m = buffer + 2 * (points - 4 * g - 4);
        _mm_storeu_ps(m, _mm_unpacklo_ps(rRev, iRev));
        _mm_storeu_ps(m + 4, _mm_unpackhi_ps(rRev, iRev));
    }
    for (int g = 0; g < groups; ++g) {
        float* f = buffer + 8 * g;
        const __m128 re = _mm_loadu_ps(f), im = _mm_loadu_ps(f + 4);
        _mm_storeu_ps(f, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(f + 4, _mm_unpackhi_ps(re, im));
    }
    const int h = points / 2;
    for (int t = 1; t <= 3 && t < h; ++t) {
        buffer[2 * (h + t)] = buffer[2 * (h - t)];
        buffer[2 * (h + t) + 1] = -buffer[2 * (h - t) + 1];
    }
}

} // namespace fft
