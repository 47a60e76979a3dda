// Constant tables of the algorithmic reverb: the diffusion network's relative unit delays and
// gains, and the fifteen multi-tap early-reflection patterns.
#pragma once

constexpr int kNumChains = 4;
constexpr int kUnitsPerChain = 6;
constexpr int kNumPatternTaps = 8;
// Patterns 1 .. kNumERPatternsTabled; pattern 0 ("OFF") has no taps.
constexpr int kNumERPatternsTabled = 15;

// Relative unit delays (prime numbers of samples at 48 kHz for the largest room), [chain][unit].
extern const int kDiffusionPrimes[kNumChains][kUnitsPerChain];
// Allpass gain factor by unit position, scaled by Density.
extern const float kDiffusionGainFactors[kUnitsPerChain];

struct ERPattern {
    float time[2][kNumPatternTaps]; // [channel][tap], seconds; 0 for an unused tap
    float gain[2][kNumPatternTaps]; // [channel][tap]
};
// Index p - 1 for pattern p = 1 .. 15.
extern const ERPattern kERPatterns[kNumERPatternsTabled];

// Sample buffer lengths of the units by position (the same in every chain); large enough for
// the longest room at 192 kHz.
extern const int kDiffusionUnitLengths[kUnitsPerChain];
constexpr int kDiffusionChainSamples = 4000 + 4400 + 8000 + 9600 + 14400 + 20800;
