// The two filter passes of IRRenderUnit::prepare (forward with zero stuffing, then backward) for
// two or four channels at once: channel k runs in lane k of one double-precision vector (a float
// vector for the band shaping). Every lane sees the operations of the one-channel passes in their
// order and without fused multiply-add, so each channel's work buffer is bit for bit the one that
// OversampleFilter and OnePoleSection give it alone. The recursion is serial in time; the lanes
// turn its latency into throughput.
#pragma once

// One channel's input, work buffer and designed coefficients.
struct LaneChannel {
    const float* input = nullptr; // n samples
    float* work = nullptr;        // total samples
    double a = 0.0;               // OversampleFilter's allpass coefficient
    double q[6] = {};
    double r[6] = {};
    double emphasis = 0.0;
    float lowA = 0.0f, lowK = 0.0f;   // band lowpass (OnePoleSection)
    float highA = 0.0f, highK = 0.0f; // band highpass
    float lowGain = 0.0f, highGain = 0.0f;
};

class OversampleFilter;
struct OnePoleSection;

// Sets lane's coefficients from a designed filter, its two band sections and their gains.
void setLaneCoefficients(LaneChannel& lane, const OversampleFilter& filter, const OnePoleSection& low,
                         const OnePoleSection& high, float lowGain, float highGain);

// What the channels of one call share.
struct LaneLayout {
    int n = 0;           // input samples per channel
    int lead = 0;        // filter steps on silence before the input
    int factor = 2;      // oversampling factor (zero stuffing)
    int total = 0;       // work samples per channel
    bool shaping = false; // band shaping in every lane (else in none)
    double backGain = 2.0;
};

// Runs both passes for count channels (2 or 4; other counts do nothing and answer false).
// allowWide lets the kernel use the processor's 256-bit registers when it has them.
bool runLanePasses(const LaneChannel* channels, int count, const LaneLayout& layout, bool allowWide = true);
