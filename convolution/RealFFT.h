// The real FFT of the convolution stages, with its two-channel and stepped forms.
#pragma once

// In-place single-precision radix-4 FFT on interleaved (real, imaginary) floats, with the real
// transforms the convolution stages use. n is always the transform length in floats (2N for N
// complex points, a power of two). work is the FFT work area (N 32-bit integers) and w the twiddle
// table (N floats); both start with 0 in their first word and are filled by prepare() or the first
// transform of a size, so tables are built when a stage is set up and never while it plays.
//
// Real spectra are kept as bins 0..N/2 in groups of eight floats: group g holds
// [Re 4g, Re 4g+1, Re 4g+2, Re 4g+3, Im 4g, Im 4g+1, Im 4g+2, Im 4g+3]; N/8 + 1 groups, N + 8 floats.
namespace fft {

// How a transform of n floats is cut into steps.
struct StepPlan {
    int count = 0;     // steps per transform
    int levels = 0;    // radix-4 levels between the first pass and the leaves
    int leafCount = 0; // leaves besides the last one
    int leafFloats = 0;
    int reverseSteps = 1; // steps the bit reversal is cut into
};
StepPlan stepPlan(int n);

// Builds the twiddle table when n is larger than the size it was built for.
void prepare(int n, int* work, float* w);

// Complex transforms, not scaled: forward uses exp(-2 pi i jk / N), inverse exp(+2 pi i jk / N).
void complexForward(int n, float* a, int* work, float* w);
void complexInverse(int n, float* a, int* work, float* w);

// Real transforms. Forward: the real parts of a (and b) hold the signals; afterwards the buffers
// hold their grouped spectra. Inverse: grouped spectra in; the real parts hold N times the signals.
void forward2(int n, float* a, float* b, int* work, float* w);
void forward1(int n, float* a, int* work, float* w);
// forward2 for signals already packed: the real parts of a hold the first signal, its imaginary
// parts the second; b receives the second spectrum.
void forward2Packed(int n, float* a, float* b, int* work, float* w);
// forward2Packed and forward1 writing the grouped spectra (N + 8 floats each) to out buffers of
// their own, bit for bit as those leave them when b's floats N + 2..N + 7 are zero; a is used as
// scratch and left in no particular order.
void forward2PackedInto(int n, float* a, float* outA, float* outB, int* work, float* w);
void forward1Into(int n, float* a, float* out, int* work, float* w);
void inverse2(int n, float* a, float* b, int* work, float* w);
void inverse1(int n, float* a, int* work, float* w);

// The same transforms cut into plan.count steps (n of 1024 floats or more); calling every step
// once in increasing order equals the full transform bit for bit. Step 0 of forward2Step only
// packs b into a; for signals already packed it is left out.
void forward2Step(int step, const StepPlan& plan, int n, float* a, float* b, int* work, float* w);
void forward1Step(int step, const StepPlan& plan, int n, float* a, int* work, float* w);
void inverse2Step(int step, const StepPlan& plan, int n, float* a, float* b, int* work, float* w);
void inverse1Step(int step, const StepPlan& plan, int n, float* a, int* work, float* w);

// Estimated cost of one step of forward2Step/forward1Step (inverse false) or inverse2Step/
// inverse1Step (inverse true), pair telling the two-channel forms, in nanoseconds of a typical
// core, so that a stage can spread steps by their cost instead of their count.
double stepCost(int step, const StepPlan& plan, int n, bool inverse, bool pair);

// Interleaved to grouped layout for the first N/8 + 1 groups.
void group(float* buffer, int n);
// Grouped to interleaved layout; also fills bins N/2 + 1..N - 1 with the conjugates of bins
// N/2 - 1..1, so the buffer holds the full conjugate-symmetric spectrum.
void ungroup(float* buffer, int n);

} // namespace fft
