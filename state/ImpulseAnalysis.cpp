/*
 * Measures an impulse response: where it starts, where its direct part ends, how loud both parts
 * are and which gain normalises it. analyseModelChannel drives the work: it derives a step of
 * about one millisecond, runs analyseImpulseResponse, copies the result into the record and
 * computes the gain from the direct end onwards. The search relies on WindowedEnergy, a sliding
 * energy measure that costs the same per sample however wide its window is, and which must be
 * advanced through consecutive indices.
 */
#include "ImpulseAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Raised-cosine weighted mean of x^2 over the 2h samples i - h + 1 .. i + h, advanced one index
// at a time: a running sum S and a phasor whose real part holds the cosine-weighted sum. A square
// leaves both exactly when its rotation has completed a full turn.
class WindowedEnergy {
public:
    // The samples are borrowed, so x has to outlive this object.
    WindowedEnergy(const float* x, int64_t n, int32_t halfWidth) : _x(x), _n(n), _h(halfWidth) {
        _phasor.reset(halfWidth);
    }

    // Each call adds the square entering at i + h and removes the one leaving at i - h. The first
    // call must therefore use i = -h, which brings in sample 0, and no index may be skipped.
    double advance(int64_t i) {
        const double d = square(i + _h) - square(i - _h);
        _sum += d;
        _phasor.re += d;
        _phasor.rotate();
        // The difference weights each square by 1 - cos of its angle, near 0 at the window's edges
        // and 2 in the middle. These weights add up to 2h, so a steady level of 0.5 gives 0.25.
        return (_sum - _phasor.re) / (2.0 * _h);
    }

private:
    double square(int64_t k) const {
        // Positions outside the channel count as silence, which lets the window hang over both
        // ends.
        if (k < 0 || k >= _n)
            return 0.0;
        const double v = _x[k];
        return v * v;
    }

    const float* _x;
    int64_t _n;
    int32_t _h;
    double _sum = 0.0;
    Phasor _phasor{};
};

} // namespace

void Phasor::reset(int32_t newPeriod) {
    period = newPeriod;
    // The period is the number of rotations in half a turn: 48 gives 3.75 degrees per call and a
    // full turn after 96.
    cos = std::cos(kPi / newPeriod);
    sin = std::sin(kPi / newPeriod);
    re = 0.0;
    im = 0.0;
    counter = 0;
}

void Phasor::rotate() {
    // Both new parts are computed from the old pair before either is stored.
    const double r = re * cos - im * sin;
    const double i = re * sin + im * cos;
    re = r;
    im = i;
    ++counter;
}

bool analyseImpulseResponse(const float* x, int n, const AnalysisParams& params, AnalysisResult& out) {
    const int64_t step = params.step;
    // A step of 0 (a rate below 1 kHz) has no window to measure with.
    if (step < 1 || n < 2 * step)
        return false;

    // Reference level: the loudest energy over a window of 100 steps (half the channel at most).
    const int64_t h1 = (200 * step > n) ? n / 2 : 100 * step;
    double reference = 0.0;
    {
        WindowedEnergy energy(x, n, static_cast<int32_t>(h1));
        // Starting at -h1 fills the window, but only positions inside the channel compete for the
        // maximum. At 48000 Hz the step is 48 and h1 is 4800, or n / 2 for a channel shorter than
        // 9600 samples.
        for (int64_t i = -h1; i < n; ++i) {
            const double e = energy.advance(i);
            if (i >= 0 && e > reference)
                reference = e;
        }
    }
    // The floor keeps the threshold above zero, so a silent channel never reaches it and the
    // analysis returns false.
    reference = std::max(reference, 1e-20);
    // Energy is a power, so decibels are divided by 10: -30 dB gives a factor of 0.001.
    const float exponent = params.thresholdDb * 0.1f;
    const double threshold = std::pow(10.0, static_cast<double>(exponent)) * reference;

    out.onset = out.directEnd = out.directEndCopy1 = out.directEndCopy2 = out.peakIndex = -1;
    out.peak = 0.0f;
    out.tailPeak = 0.0f;

    int32_t onset = -1;
    int32_t directEnd = -1;
    bool firstMaximum = false;
    WindowedEnergy energy(x, n, static_cast<int32_t>(step));
    for (int64_t i = -step; i < 0; ++i)
        energy.advance(i);
    // The scan waits for the threshold, then for the first fall, then for the next rise. With a
    // threshold of 3, energies 1 4 9 6 5 7 give onset 1, a fall at 3 and directEnd 5.
    double prev = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double e = energy.advance(i);
        if (onset < 0) {
            if (e >= threshold) {
                onset = static_cast<int32_t>(i);
                if (!params.findDirectEnd)
                    break;
            }
        } else if (!firstMaximum) {
            if (prev > e)
                firstMaximum = true;
        } else if (prev < e) {
            directEnd = static_cast<int32_t>(i);
            break;
        }
        prev = e;
    }
    if (onset < 0)
        return false;
    if (params.findDirectEnd && directEnd < 0)
        return false;

    // When no direct end was sought it is still -1 and becomes the onset, so the direct part is
    // empty and the tail starts at the onset.
    directEnd = std::max(onset, directEnd);
    out.onset = onset;
    out.directEnd = out.directEndCopy1 = out.directEndCopy2 = directEnd;

    float peak = std::fabs(x[onset]);
    int32_t peakIndex = onset;
    for (int32_t k = onset; k < directEnd; ++k) {
        if (std::fabs(x[k]) > peak) {
            peak = std::fabs(x[k]);
            peakIndex = k;
        }
    }
    float tailPeak = 0.0f;
    for (int32_t k = directEnd; k < n; ++k)
        tailPeak = std::max(tailPeak, std::fabs(x[k]));
    out.peak = peak;
    out.peakIndex = peakIndex;
    out.tailPeak = tailPeak;
    return true;
}

// The gain is 1.7 / peak, reduced as the sum of magnitudes grows relative to the peak. A single
// sample of 0.5 has a ratio of 1 and gets 1.7 / 0.5 = 3.4.
double irNormalisationGain(const float* x, int n) {
    float peak = 0.0f;
    float sum = 0.0f; // single precision, in index order
    for (int k = 0; k < n; ++k) {
        const float m = std::fabs(x[k]);
        peak = std::max(peak, m);
        sum += m;
    }
    // Silent or empty input would divide by zero; with both substitutes the ratio is 1 and the
    // gain a finite 17000.
    if (sum == 0.0f)
        sum = 0.0001f;
    if (peak == 0.0f)
        peak = 0.0001f;
    return std::pow(1.0 / (static_cast<double>(sum) / peak), 0.4166666666666667) * 1.7 / peak;
}

void analyseModelChannel(const float* x, int n, uint32_t sampleRate, bool directSwitch,
                         ModelChannelInfo& record) {
    AnalysisParams params{};
    // The fraction is dropped: 44100 Hz gives 44 samples.
    params.step = static_cast<int32_t>(sampleRate * 0.001);
    params.thresholdDb = -30.0f;
    params.findDirectEnd = directSwitch;
    AnalysisResult result{};
    int from = 0;
    if (analyseImpulseResponse(x, n, params, result)) {
        record.onset = result.onset;
        record.peakIndex = result.peakIndex;
        record.directEnd = result.directEnd;
        record.peak = result.peak;
        record.directEndCopy1 = result.directEndCopy1;
        record.directEndCopy2 = result.directEndCopy2;
        record.tailPeak = result.tailPeak;
        from = result.directEnd;
    } else {
        // Clears the whole record, gain included, so it has to happen before the gain is stored
        // below. from stays 0 here, and the gain then covers the whole channel.
        std::memset(&record, 0, sizeof(record));
    }
    record.gain = static_cast<float>(irNormalisationGain(x + from, n - from));
}
