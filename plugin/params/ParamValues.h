// The value laws that the effect, the engine and the settings store share: switches, the import
// gain in dB, the seconds of IRMainTime and the latency of each latency mode.
#pragma once

#include <cmath>

// A switch value is on from 0.5 up (NaN is off), wherever it is read.
constexpr bool isSwitchOn(float v) {
    return v >= 0.5f;
}

// IRImportGain 0..1 stands for -24..+24 dB.
constexpr double kImportGainMinDb = -24.0;
constexpr double kImportGainRangeDb = 48.0;

// The linear gain of an import-gain value, 10^((48 v - 24) / 20), in single precision.
inline float importGainFactor(float v) {
    return std::pow(10.0f,
                    (v * static_cast<float>(kImportGainRangeDb) + static_cast<float>(kImportGainMinDb)) * 0.05f);
}

// IRMainTime v plays the model's length times (v + 0.5) / kMainTimeSecondsFactor seconds.
constexpr double kMainTimeSecondsFactor = 2.115;

// LatencyMode 0, 1 or 2: 0, 2048 or 8192 samples of latency (convolver exponent 0, 11 or 13).
constexpr int kNumLatencyModes = 3;

// The delay of the dry and wet paths in samples (the initial delay reported to the host).
constexpr int latencySamples(int mode) {
    constexpr int kSamples[kNumLatencyModes] = {0, 2048, 8192};
    return mode >= 0 && mode < kNumLatencyModes ? kSamples[mode] : 0;
}

// The convolver's latency exponent (its first partition is 2^exponent samples; 0 for none).
constexpr int latencyExponent(int mode) {
    constexpr int kExponents[kNumLatencyModes] = {0, 11, 13};
    return mode >= 0 && mode < kNumLatencyModes ? kExponents[mode] : 0;
}
