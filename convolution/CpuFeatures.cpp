/*
 * Both queries read one shared record, filled on first use; off x86 its flags stay false.
 */
#include "CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

struct Features {
    bool sse = false;
    bool avx = false;
    Features() {
#if defined(__x86_64__) || defined(__i386__)
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
            sse = (edx & (1u << 25)) != 0;
            const bool osxsave = (ecx & (1u << 27)) != 0;
            const bool avxBit = (ecx & (1u << 28)) != 0;
            // Without OSXSAVE set by the system, xgetbv raises an invalid-opcode fault, so this
            // test must come first.
            if (osxsave && avxBit) {
                unsigned lo = 0, hi = 0;
                __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
                avx = (lo & 6u) == 6u; // XMM and YMM state enabled
            }
        }
#endif
    }
};

const Features& features() {
    // A local static is built on demand, so kHasAVX can query it during static initialisation in
    // another file.
    static const Features f;
    return f;
}

} // namespace

bool cpuHasSSE() {
    return features().sse;
}
bool cpuHasAVX() {
    return features().avx;
}
