#include "Kernels.h"

#include <immintrin.h>

namespace kernels {

// Four bins per operation: one aligned load brings four real, the next four imaginary parts. The
// input and impulse-response spectra are streamed (prefetched 96 bytes ahead, not kept in the
// caches); the accumulator is prefetched into the outer cache, since the next partition reuses it.
void macSSE(const float* a, const float* b, float* c, int groups, bool store) {
    if (store) {
        for (int g = 0; g < groups; ++g, a += 8, b += 8, c += 8) {
            _mm_prefetch(reinterpret_cast<const char*>(a + 24), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(b + 24), _MM_HINT_NTA);
            const __m128 ar = _mm_load_ps(a), ai = _mm_load_ps(a + 4);
            const __m128 br = _mm_load_ps(b), bi = _mm_load_ps(b + 4);
            _mm_store_ps(c, _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi)));
            _mm_store_ps(c + 4, _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br)));
        }
    } else {
        for (int g = 0; g < groups; ++g, a += 8, b += 8, c += 8) {
            _mm_prefetch(reinterpret_cast<const char*>(a + 24), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(b + 24), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(c + 24), _MM_HINT_T1);
            const __m128 ar = _mm_load_ps(a), ai = _mm_load_ps(a + 4);
            const __m128 br = _mm_load_ps(b), bi = _mm_load_ps(b + 4);
            const __m128 re = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
            const __m128 im = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
            _mm_store_ps(c, _mm_add_ps(_mm_load_ps(c), re));
            _mm_store_ps(c + 4, _mm_add_ps(_mm_load_ps(c + 4), im));
        }
    }
}

namespace {

// The list kernels read one stream per product; each is prefetched this many floats (two cache
// lines) ahead of where it is read.
constexpr int kListAhead = 32;

inline void prefetchAhead(const float* a, const float* b) {
    _mm_prefetch(reinterpret_cast<const char*>(a + kListAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(b + kListAhead), _MM_HINT_T0);
}

// The product of one group of a and b (four real parts, four imaginary parts), as macSSE forms it.
inline void productSSE(const float* a, const float* b, __m128& re, __m128& im) {
    const __m128 ar = _mm_load_ps(a), ai = _mm_load_ps(a + 4);
    const __m128 br = _mm_load_ps(b), bi = _mm_load_ps(b + 4);
    re = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
    im = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
}

// The sum over the list of the products of group `at` (float offset), from the first product
// (store) or from c, kept in registers.
inline void sumGroupSSE(const float* const* a, const float* const* b, int count, int at, const float* c,
                        bool store, __m128& re, __m128& im) {
    int k = 0;
    if (store) {
        productSSE(a[0] + at, b[0] + at, re, im);
        k = 1;
    } else {
        re = _mm_load_ps(c);
        im = _mm_load_ps(c + 4);
    }
    for (; k < count; ++k) {
        prefetchAhead(a[k] + at, b[k] + at);
        __m128 pr, pi;
        productSSE(a[k] + at, b[k] + at, pr, pi);
        re = _mm_add_ps(re, pr);
        im = _mm_add_ps(im, pi);
    }
}

} // namespace

void macListSSE(const float* const* a, const float* const* b, int count, float* c, int groups, bool store) {
    for (int g = 0; g < groups; ++g, c += 8) {
        __m128 re, im;
        sumGroupSSE(a, b, count, 8 * g, c, store, re, im);
        _mm_store_ps(c, re);
        _mm_store_ps(c + 4, im);
    }
}

// Two groups per operation, for processors with AVX (checked at run time by the caller). The
// lanes of two groups are rearranged into eight real and eight imaginary parts; the formulas and
// their order are those of the SSE kernel (no fused multiply-add), so the results are identical.
__attribute__((target("avx"))) void macAVX(const float* a, const float* b, float* c, int groups, bool store) {
    int g = 0;
    for (; g + 2 <= groups; g += 2, a += 16, b += 16, c += 16) {
        // The spectra are streamed from memory; fetching them well ahead hides its latency.
        _mm_prefetch(reinterpret_cast<const char*>(a + 256), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(b + 256), _MM_HINT_T0);
        // x0 = [re0 im0] of group g, x1 = [re1 im1] of group g+1; gather re = [re0 re1], im = [im0 im1].
        const __m256 a0 = _mm256_loadu_ps(a), a1 = _mm256_loadu_ps(a + 8);
        const __m256 b0 = _mm256_loadu_ps(b), b1 = _mm256_loadu_ps(b + 8);
        const __m256 ar = _mm256_permute2f128_ps(a0, a1, 0x20), ai = _mm256_permute2f128_ps(a0, a1, 0x31);
        const __m256 br = _mm256_permute2f128_ps(b0, b1, 0x20), bi = _mm256_permute2f128_ps(b0, b1, 0x31);
        __m256 re = _mm256_sub_ps(_mm256_mul_ps(ar, br), _mm256_mul_ps(ai, bi));
        __m256 im = _mm256_add_ps(_mm256_mul_ps(ar, bi), _mm256_mul_ps(ai, br));
        if (!store) {
            const __m256 c0 = _mm256_loadu_ps(c), c1 = _mm256_loadu_ps(c + 8);
            re = _mm256_add_ps(_mm256_permute2f128_ps(c0, c1, 0x20), re);
            im = _mm256_add_ps(_mm256_permute2f128_ps(c0, c1, 0x31), im);
        }
        _mm256_storeu_ps(c, _mm256_permute2f128_ps(re, im, 0x20));
        _mm256_storeu_ps(c + 8, _mm256_permute2f128_ps(re, im, 0x31));
    }
    // The odd group left over, with the SSE kernel's operations, without a call.
    for (; g < groups; ++g, a += 8, b += 8, c += 8) {
        const __m128 ar = _mm_load_ps(a), ai = _mm_load_ps(a + 4);
        const __m128 br = _mm_load_ps(b), bi = _mm_load_ps(b + 4);
        __m128 re = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        __m128 im = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
        if (!store) {
            re = _mm_add_ps(_mm_load_ps(c), re);
            im = _mm_add_ps(_mm_load_ps(c + 4), im);
        }
        _mm_store_ps(c, re);
        _mm_store_ps(c + 4, im);
    }
}

namespace {

// The product of groups g and g+1 of a and b as macAVX forms it: eight real, eight imaginary parts.
__attribute__((target("avx"))) inline void productAVX(const float* a, const float* b, __m256& re,
                                                      __m256& im) {
    const __m256 a0 = _mm256_loadu_ps(a), a1 = _mm256_loadu_ps(a + 8);
    const __m256 b0 = _mm256_loadu_ps(b), b1 = _mm256_loadu_ps(b + 8);
    const __m256 ar = _mm256_permute2f128_ps(a0, a1, 0x20), ai = _mm256_permute2f128_ps(a0, a1, 0x31);
    const __m256 br = _mm256_permute2f128_ps(b0, b1, 0x20), bi = _mm256_permute2f128_ps(b0, b1, 0x31);
    re = _mm256_sub_ps(_mm256_mul_ps(ar, br), _mm256_mul_ps(ai, bi));
    im = _mm256_add_ps(_mm256_mul_ps(ar, bi), _mm256_mul_ps(ai, br));
}

} // namespace

__attribute__((target("avx"))) void macListAVX(const float* const* a, const float* const* b, int count,
                                               float* c, int groups, bool store) {
    int g = 0;
    for (; g + 2 <= groups; g += 2, c += 16) {
        const int at = 8 * g;
        __m256 re, im;
        int k = 0;
        if (store) {
            productAVX(a[0] + at, b[0] + at, re, im);
            k = 1;
        } else {
            const __m256 c0 = _mm256_loadu_ps(c), c1 = _mm256_loadu_ps(c + 8);
            re = _mm256_permute2f128_ps(c0, c1, 0x20);
            im = _mm256_permute2f128_ps(c0, c1, 0x31);
        }
        for (; k < count; ++k) {
            prefetchAhead(a[k] + at, b[k] + at);
            __m256 pr, pi;
            productAVX(a[k] + at, b[k] + at, pr, pi);
            re = _mm256_add_ps(re, pr);
            im = _mm256_add_ps(im, pi);
        }
        _mm256_storeu_ps(c, _mm256_permute2f128_ps(re, im, 0x20));
        _mm256_storeu_ps(c + 8, _mm256_permute2f128_ps(re, im, 0x31));
    }
    // The odd group left over, with the SSE operations macAVX uses for it.
    for (; g < groups; ++g, c += 8) {
        __m128 re, im;
        sumGroupSSE(a, b, count, 8 * g, c, store, re, im);
        _mm_store_ps(c, re);
        _mm_store_ps(c + 4, im);
    }
}

} // namespace kernels
