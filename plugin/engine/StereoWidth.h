// The crossfade law of the complementary gain pairs and the 2x2 stereo width matrix.
#pragma once

// f(x) = 1 - 1.35 x^2 + 0.35 x^3: f(0) = 1, f(1) = 0, f(0.5) = 0.70625. A pair uses f(x), f(1 - x).
inline float crossfadeGain(float x) {
    return 1.0f - 1.35f * x * x + 0.35f * x * x * x;
}

// The width matrix {m0, m1, m2, m3} of a width value v (0 mono-like, 0.5 about 0.87 x identity,
// 1 widened), applied as yL = xL m0 + xR m2, yR = xL m1 + xR m3.
void computeWidthMatrix(float v, float m[4]);
