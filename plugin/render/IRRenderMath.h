// Small numeric helpers of the impulse-response rendering: the resampling interpolator and the
// two envelope curves.
#pragma once

// 6-point, 5th-order polynomial interpolation of a signal oversampled by 2 (z-form), between
// y[i] and y[i + 1] at frac (0..1). Reads y[i - 2] .. y[i + 3].
float interpolate6(const float* y, int i, float frac);
// Four interpolate6 results at once (out[k] = interpolate6(y, index[k], frac[k]), bit for bit):
// the same operations in the lanes of one vector.
void interpolate6x4(const float* y, const int* index, const float* frac, float* out);
// Interpolated reads at evenly spaced positions: out[idx] = interpolate6(y, i, frac) with i the
// integer part of pos and frac the rest, for idx from idx up to end - 1 while pos < endPos, pos
// advancing by step after each read. The positions are accumulated one addition at a time, so
// every position and every value is bit for bit what reading one at a time gives. Answers the
// index reached and leaves pos at the position after the last read. pos starts at 2 or more,
// step is not negative and endPos not above INT_MAX; only the six taps of each position read
// (y[i - 2] .. y[i + 3]) are touched. allowWide: eight reads at a time with 256-bit registers
// where the processor has them, else four.
long long interpolateRun(const float* y, float* out, long long idx, long long end, double& pos, double step,
                         double endPos, bool allowWide = true);

// A smooth 0 -> 1 step over x in 0..1: smoothstep of sin^2(pi x / 2) (0 below, 1 above).
float smoothFade(float x);

// An envelope curve over x in 0..1 (0 below, 1 above). slope -1 gives x^4, 0 gives x,
// 1 gives 1 - (1 - x)^4; values between blend linearly.
float slopeCurve(float x, float slope);
