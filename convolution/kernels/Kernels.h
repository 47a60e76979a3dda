// Multiply-accumulate and transfer kernels of the convolution stages: portable, SSE and AVX.
#pragma once

// Inner loops of a convolution stage. Spectra are grouped (four real parts, then four imaginary
// parts per group of eight floats) and 16-byte aligned; time buffers hold (real, imaginary) pairs.
namespace kernels {

// c := a x b (store) or c += a x b over `groups` groups of eight floats. Products and sums are
// evaluated in double precision and rounded to float when stored.
void macPortable(const float* a, const float* b, float* c, int groups, bool store);
// The same four bins at a time in single precision; all three buffers 16-byte aligned.
void macSSE(const float* a, const float* b, float* c, int groups, bool store);
// The same eight bins at a time with AVX; only call when cpuHasAVX().
void macAVX(const float* a, const float* b, float* c, int groups, bool store);

// c := (store) or += a[0] x b[0] + a[1] x b[1] + ... + a[count-1] x b[count-1], count >= 1, the
// products added one at a time in list order with the operations of the one-pair kernel beside it:
// the result is bit for bit that of count calls of it (the first with `store`, the others adding),
// but the sum stays in registers, so that c is read and written once.
void macListPortable(const float* const* a, const float* const* b, int count, float* c, int groups,
                     bool store);
void macListSSE(const float* const* a, const float* const* b, int count, float* c, int groups, bool store);
void macListAVX(const float* const* a, const float* const* b, int count, float* c, int groups, bool store);

// Complex points position..position+count-1 of buffer := (in[k], 0); points half+position.. := 0.
void collectInput(float* buffer, int half, int position, int count, const float* in);
// Complex points position..position+count-1 of buffer := (inA[k], inB[k]); points half+position..
// := 0. Equals collectInput of both signals followed by moving the second into the imaginary
// parts, as a two-channel transform takes them.
void collectPair(float* buffer, int half, int position, int count, const float* inA, const float* inB);
// Complex points position..position+count-1 and half+position.. := 0.
void zeroInput(float* buffer, int half, int position, int count);
// out[k] := or += scale x (Re newest[position + k] + Re previous[half + position + k]).
void spreadOutput(float* out, const float* newest, const float* previous, int half, int position, int count,
                  float scale, bool replace);
// out[k] := or += scale x Re newest[k].
void blockOutputNewest(float* out, const float* newest, int count, float scale, bool replace);
// out[k] += scale x Re previous[offset + k].
void blockOutputPrevious(float* out, const float* previous, int offset, int count, float scale);
// floats := 0.
void clearBuffer(float* buffer, int floats);

} // namespace kernels
