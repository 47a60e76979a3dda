/*
 * Inner loops for convolving sample blocks through their spectra. collectInput, collectPair and
 * zeroInput lay a run of samples into a time buffer and clear the matching run half a buffer
 * later. macPortable and macListPortable multiply spectra and sum them into an accumulator.
 * spreadOutput, or blockOutputNewest followed by blockOutputPrevious, adds the scaled real parts
 * of two overlapping result buffers into the output. Nothing is remembered between calls: the
 * caller owns the buffers and passes the positions, and no length is checked.
 */
#include "Kernels.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kernels {

namespace {

// One group of four bins; double precision products and sums, rounded when stored.
inline void macGroup(const float* a, const float* b, float* c, bool store) {
    for (int t = 0; t < 4; ++t) {
        // The product of two floats is exact in double, so only the sum and the final store round.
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
        // g counts groups and the pointers count floats, hence the factor 8. With groups = 6, one
        // pass does groups 0 to 3 and the loop below does 4 and 5.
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

void macListPortable(const float* const* a, const float* const* b, int count, float* c, int groups,
                     bool store) {
    for (int g = 0; g < groups; ++g) {
        const int at = 8 * g;
        float* cg = c + at;
        for (int t = 0; t < 4; ++t) {
            float re = store ? 0.0f : cg[t], im = store ? 0.0f : cg[t + 4];
            for (int k = 0; k < count; ++k) {
                const float* x = a[k] + at;
                const float* y = b[k] + at;
                const double ar = x[t], ai = x[t + 4], br = y[t], bi = y[t + 4];
                const double pr = ar * br - ai * bi;
                const double pi = ar * bi + ai * br;
                // The first product of a store is rounded on its own, as macGroup stores it.
                if (store && k == 0) {
                    // Adding to the initial 0.0f instead would turn a product of -0.0 into +0.0
                    // and break the bit-for-bit match.
                    re = static_cast<float>(pr);
                    im = static_cast<float>(pi);
                } else {
                    // Rounding to float after every product repeats what separate macPortable
                    // calls leave in c; a running double could end in different low bits.
                    re = static_cast<float>(re + pr);
                    im = static_cast<float>(im + pi);
                }
            }
            cg[t] = re;
            cg[t + 4] = im;
        }
    }
}

#ifdef __SSE2__
namespace {

// The real parts of points k..k+3 of an interleaved buffer.
inline __m128 realParts(const float* p) {
    // From r0 i0 r1 i1 and r2 i2 r3 i3 the shuffle takes r0 r1 r2 r3.
    return _mm_shuffle_ps(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _MM_SHUFFLE(2, 0, 2, 0));
}

// Four floats as two pairs of doubles, and back.
inline void widen(__m128 x, __m128d& lo, __m128d& hi) {
    lo = _mm_cvtps_pd(x);
    // The conversion reads only the two low lanes, so the upper pair is moved down first.
    hi = _mm_cvtps_pd(_mm_movehl_ps(x, x));
}
inline __m128 narrow(__m128d lo, __m128d hi) {
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

} // namespace
#endif

// The vector forms below evaluate, lane by lane, the very double-precision expressions of the
// one-sample loops that finish each call, so their results are identical.
void collectInput(float* buffer, int half, int position, int count, const float* in) {
    // Positions count complex points of two floats: half = 256 and position = 64 put p at float
    // 128 and z at float 640.
    float* p = buffer + 2 * position;
    float* z = buffer + 2 * (half + position);
    int k = 0;
#ifdef __SSE2__
    const __m128 zero = _mm_setzero_ps();
    for (; k + 4 <= count; k += 4) {
        const __m128 x = _mm_loadu_ps(in + k);
        _mm_storeu_ps(p + 2 * k, _mm_unpacklo_ps(x, zero));
        _mm_storeu_ps(p + 2 * k + 4, _mm_unpackhi_ps(x, zero));
    }
#endif
    for (; k < count; ++k) {
        p[2 * k] = in[k];
        p[2 * k + 1] = 0.0f;
    }
    // The size is unsigned, so count must not be negative; zero clears nothing.
    std::memset(z, 0, sizeof(float) * 2 * static_cast<size_t>(count));
}

void collectPair(float* buffer, int half, int position, int count, const float* inA, const float* inB) {
    float* p = buffer + 2 * position;
    float* z = buffer + 2 * (half + position);
    int k = 0;
#ifdef __SSE2__
    for (; k + 4 <= count; k += 4) {
        const __m128 x = _mm_loadu_ps(inA + k), y = _mm_loadu_ps(inB + k);
        _mm_storeu_ps(p + 2 * k, _mm_unpacklo_ps(x, y));
        _mm_storeu_ps(p + 2 * k + 4, _mm_unpackhi_ps(x, y));
    }
#endif
    for (; k < count; ++k) {
        p[2 * k] = inA[k];
        p[2 * k + 1] = inB[k];
    }
    std::memset(z, 0, sizeof(float) * 2 * static_cast<size_t>(count));
}

// Leaves the buffer as collectInput would for count zero samples, without needing an input array.
void zeroInput(float* buffer, int half, int position, int count) {
    std::memset(buffer + 2 * position, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    std::memset(buffer + 2 * (half + position), 0, sizeof(float) * 2 * static_cast<size_t>(count));
}

// position shifts only the reads; out already points at the first sample to write. With half = 256
// and position = 64, out[0] takes point 64 of newest and point 320 of previous.
void spreadOutput(float* out, const float* newest, const float* previous, int half, int position, int count,
                  float scale, bool replace) {
    const float* n = newest + 2 * position;
    const float* p = previous + 2 * (half + position);
    const double s = scale;
    int k = 0;
#ifdef __SSE2__
    const __m128d sv = _mm_set1_pd(s);
    for (; k + 4 <= count; k += 4) {
        __m128d n0, n1, p0, p1;
        widen(realParts(n + 2 * k), n0, n1);
        widen(realParts(p + 2 * k), p0, p1);
        // Both terms are added before scaling, as in the tail loops; scaling each first could
        // round differently.
        __m128d y0 = _mm_mul_pd(_mm_add_pd(n0, p0), sv), y1 = _mm_mul_pd(_mm_add_pd(n1, p1), sv);
        if (!replace) {
            __m128d o0, o1;
            widen(_mm_loadu_ps(out + k), o0, o1);
            y0 = _mm_add_pd(o0, y0);
            y1 = _mm_add_pd(o1, y1);
        }
        _mm_storeu_ps(out + k, narrow(y0, y1));
    }
#endif
    // k carries on from the vector loop: count = 10 leaves samples 8 and 9. With replace, out is
    // not read, so it may hold anything beforehand.
    if (replace) {
        for (; k < count; ++k)
            out[k] = static_cast<float>((static_cast<double>(n[2 * k]) + p[2 * k]) * s);
    } else {
        for (; k < count; ++k)
            out[k] = static_cast<float>(out[k] + (static_cast<double>(n[2 * k]) + p[2 * k]) * s);
    }
}

// Rounds to float here, and blockOutputPrevious rounds again after adding its own term, so the two
// together can differ from one spreadOutput call in the last bit.
void blockOutputNewest(float* out, const float* newest, int count, float scale, bool replace) {
    const double s = scale;
    int k = 0;
#ifdef __SSE2__
    const __m128d sv = _mm_set1_pd(s);
    for (; k + 4 <= count; k += 4) {
        __m128d n0, n1;
        widen(realParts(newest + 2 * k), n0, n1);
        __m128d y0 = _mm_mul_pd(n0, sv), y1 = _mm_mul_pd(n1, sv);
        if (!replace) {
            __m128d o0, o1;
            widen(_mm_loadu_ps(out + k), o0, o1);
            y0 = _mm_add_pd(o0, y0);
            y1 = _mm_add_pd(o1, y1);
        }
        _mm_storeu_ps(out + k, narrow(y0, y1));
    }
#endif
    if (replace) {
        for (; k < count; ++k)
            out[k] = static_cast<float>(newest[2 * k] * s);
    } else {
        for (; k < count; ++k)
            out[k] = static_cast<float>(out[k] + newest[2 * k] * s);
    }
}

// There is no replace mode: out must already hold valid samples, such as those blockOutputNewest
// stored.
void blockOutputPrevious(float* out, const float* previous, int offset, int count, float scale) {
    const float* p = previous + 2 * offset;
    const double s = scale;
    int k = 0;
#ifdef __SSE2__
    const __m128d sv = _mm_set1_pd(s);
    for (; k + 4 <= count; k += 4) {
        __m128d p0, p1, o0, o1;
        widen(realParts(p + 2 * k), p0, p1);
        widen(_mm_loadu_ps(out + k), o0, o1);
        _mm_storeu_ps(out + k,
                      narrow(_mm_add_pd(o0, _mm_mul_pd(p0, sv)), _mm_add_pd(o1, _mm_mul_pd(p1, sv))));
    }
#endif
    for (; k < count; ++k)
        out[k] = static_cast<float>(out[k] + p[2 * k] * s);
}

// The size is in single floats, so a buffer of 256 complex points needs 512.
void clearBuffer(float* buffer, int floats) {
    std::memset(buffer, 0, sizeof(float) * static_cast<size_t>(floats));
}

} // namespace kernels
