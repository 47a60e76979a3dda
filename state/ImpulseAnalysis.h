// Analysis of one impulse-response channel: onset, end of the direct sound, the peaks of the
// direct sound and of the rest, and the gain that normalises the rest's level.
#pragma once

#include "ModelFormat.h"

#include <cstdint>

struct AnalysisParams {
    int32_t step;       // samples; the model store passes 1 ms
    float thresholdDb;  // onset threshold relative to the loudest windowed energy
    bool findDirectEnd; // also look for the end of the direct sound
};

struct AnalysisResult {
    int32_t onset;
    int32_t directEnd;
    int32_t directEndCopy1;
    int32_t directEndCopy2;
    int32_t peakIndex;
    float peak;
    float tailPeak;
};

// A complex accumulator with the rotation e^(i pi / period).
struct Phasor {
    double cos;
    double sin;
    double re;
    double im;
    int32_t period;
    int32_t counter;

    void reset(int32_t newPeriod);
    void rotate();
};

// False when the channel is too short, silent, or (with findDirectEnd) its energy never rises
// again after its first maximum; `out` is then not meaningful.
bool analyseImpulseResponse(const float* x, int n, const AnalysisParams& params, AnalysisResult& out);

// (peak / sum of magnitudes)^(5/12) x 1.7 / peak over x[0 .. n-1].
double irNormalisationGain(const float* x, int n);

// Fills a channel record as the model store does: 1 ms step, -30 dB, the direct switch; on a
// failed analysis the record is zeroed and the gain is taken over the whole channel.
void analyseModelChannel(const float* x, int n, uint32_t sampleRate, bool directSwitch,
                         ModelChannelInfo& record);
