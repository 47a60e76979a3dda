// Sets flush-to-zero and denormals-are-zero for the lifetime of the object and restores the
// caller's floating-point control state afterwards (the audio path uses it per block), and the
// offset that keeps the recursive sections out of denormals on any processor.
#pragma once

// Added to the input of every audio path, so that sections fed with silence settle on a tiny
// offset instead of decaying into denormal numbers.
constexpr float kAntiDenormal = 1e-8f;

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define ONDEVAR_HAVE_MXCSR 1
#endif

class DenormalGuard {
public:
    DenormalGuard() {
#ifdef ONDEVAR_HAVE_MXCSR
        saved = _mm_getcsr();
        // Bit 15 flush-to-zero, bit 6 denormals-are-zero.
        _mm_setcsr(saved | 0x8040u);
#endif
    }
    ~DenormalGuard() {
#ifdef ONDEVAR_HAVE_MXCSR
        _mm_setcsr(saved);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned int saved = 0;
};
