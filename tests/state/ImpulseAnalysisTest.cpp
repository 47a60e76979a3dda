/*
 * Holds the impulse-response analysis, the normalisation gain and the filling of channel records
 * to results worked out here by slower, plainer means. bruteEnergy sums each window afresh,
 * bruteAnalysis scans those energies for an onset and the end of the direct sound, and
 * roomResponse supplies signals whose delay and gap are known beforehand. The main comparison runs
 * both analyses on the same signal, demands equal indices and peaks, and then checks them against
 * how the signal was built. The record test builds on the analysis and gain functions that the
 * tests before it check.
 */
#include "ImpulseAnalysis.h"
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The raised-cosine windowed energy computed directly: the mean of x^2 over i - h + 1 .. i + h,
// the sample at i + h + 1 - m weighted by 1 - cos(pi m / h).
double bruteEnergy(const std::vector<float>& x, int64_t i, int h) {
    // The table is kept between calls and rebuilt only when h changes. bruteAnalysis finishes its
    // calls with one half-width before starting on the other, so the cosines are computed once per
    // pass and not once per sample.
    static std::vector<double> weights;
    static int weightsFor = 0;
    if (weightsFor != h) {
        weights.assign(static_cast<size_t>(2 * h + 1), 0.0);
        for (int m = 1; m <= 2 * h; ++m)
            weights[m] = 1.0 - std::cos(M_PI * m / h);
        weightsFor = h;
    }
    double sum = 0.0;
    for (int m = 1; m <= 2 * h; ++m) {
        // With i = 10 and h = 2, k runs from 12 down to 9 under the weights 1, 2, 1, 0, so sample
        // i + 1 counts most.
        const int64_t k = i + h + 1 - m;
        // Positions outside the signal count as zero, while the divisor stays 2h, so the energy
        // drops off towards both ends.
        if (k < 0 || k >= static_cast<int64_t>(x.size()))
            continue;
        const double v = x[k];
        sum += v * v * weights[m];
    }
    // The weights add up to 2h, so a constant signal of 1 has energy 1 wherever the window lies
    // fully inside it.
    return sum / (2.0 * h);
}

// The analysis written out directly on the brute-force energy.
bool bruteAnalysis(const std::vector<float>& x, const AnalysisParams& p, AnalysisResult& out) {
    const int n = static_cast<int>(x.size());
    const int step = p.step;
    if (step < 1 || n < 2 * step)
        return false;
    // The reference window is 100 steps to each side, or half the channel when that would not fit:
    // n = 6000 with step 10 gives 1000, while n = 4000 with step 44 gives 2000, since 200 * 44 =
    // 8800 exceeds 4000.
    const int h1 = (200 * step > n) ? n / 2 : 100 * step;
    double reference = 0.0;
    for (int i = 0; i < n; ++i)
        reference = std::max(reference, bruteEnergy(x, i, h1));
    // The floor keeps the threshold above zero, so that silence, with energy 0, never reaches it
    // and has no onset.
    reference = std::max(reference, 1e-20);
    // Energies are compared, hence the division by 10 and not 20: -30 dB puts the threshold at a
    // thousandth of the reference.
    const double threshold = std::pow(10.0, p.thresholdDb / 10.0) * reference;
    int onset = -1, directEnd = -1;
    bool maximum = false;
    double prev = 0.0;
    for (int i = 0; i < n; ++i) {
        const double e = bruteEnergy(x, i, step);
        // The scan passes through three states: waiting for the threshold, waiting for the energy
        // to fall, which marks the maximum as passed, and waiting for it to rise again, which ends
        // the direct sound. Equal neighbouring energies change no state.
        if (onset < 0) {
            if (e >= threshold) {
                onset = i;
                if (!p.findDirectEnd)
                    break;
            }
        } else if (!maximum) {
            maximum = prev > e;
        } else if (prev < e) {
            directEnd = i;
            break;
        }
        prev = e;
    }
    if (onset < 0 || (p.findDirectEnd && directEnd < 0))
        return false;
    // Without the search directEnd is still -1 here and becomes the onset, which leaves the peak
    // loop below empty and keeps the peak at the onset sample.
    directEnd = std::max(onset, directEnd);
    out.onset = onset;
    out.directEnd = out.directEndCopy1 = out.directEndCopy2 = directEnd;
    out.peakIndex = onset;
    out.peak = std::fabs(x[onset]);
    for (int k = onset; k < directEnd; ++k) {
        if (std::fabs(x[k]) > out.peak) {
            out.peak = std::fabs(x[k]);
            out.peakIndex = k;
        }
    }
    out.tailPeak = 0.0f;
    for (int k = directEnd; k < n; ++k)
        out.tailPeak = std::max(out.tailPeak, std::fabs(x[k]));
    return true;
}

// Silence, then a direct sound (a short decaying burst), a gap with a faint noise floor, then a
// decaying noise tail. (In exact silence after the direct sound the running sums leave rounding
// residues of about 1e-17 that a direct sum does not have, so the gap is never exactly silent.)
std::vector<float> roomResponse(int n, int delay, int gap, uint32_t seed, float tailLevel) {
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    const std::vector<float> noise = noiseBurst(n, seed, 1.0f);
    for (int k = 0; k < 30 && delay + k < n; ++k)
        x[delay + k] = 0.9f * std::exp(-0.2f * k) * (k % 2 ? -1.0f : 1.0f);
    for (int k = delay + 30; k < n; ++k) {
        const float level = k < delay + 30 + gap ? 1e-4f : tailLevel * std::exp(-4.0f * (k - delay) / n);
        x[k] = level * noise[k];
    }
    return x;
}

TEST(WindowedEnergy, PhasorRotationCompletesAFullTurn) {
    Phasor p{};
    p.reset(44);
    p.re = 1.0;
    // 88 rotations are 2h for h = 44, the period of the window's cosine, so the phasor has to come
    // back to 1 + 0i.
    for (int k = 0; k < 88; ++k)
        p.rotate();
    EXPECT_NEAR(p.re, 1.0, 1e-12);
    EXPECT_NEAR(p.im, 0.0, 1e-12);
    EXPECT_EQ(p.counter, 88);
}

// One signal for roomResponse and the settings to analyse it with; n, delay, gap and step are in
// samples.
struct SignalCase {
    const char* name;
    int n, delay, gap, step;
    float tailLevel;
    bool findDirectEnd;
};

TEST(ImpulseAnalysis, MatchesBruteForceComputation) {
    const SignalCase cases[] = {
        {"direct end", 6000, 500, 300, 10, 0.3f, true},
        {"onset only", 6000, 500, 300, 10, 0.3f, false},
        {"short channel uses half its length", 3000, 200, 100, 10, 0.2f, true},
        {"44.1 kHz step", 4000, 300, 200, 44, 0.25f, true},
        {"no delay", 5000, 0, 200, 16, 0.25f, true},
        {"loud tail", 5000, 700, 150, 12, 0.8f, true},
        {"quiet tail", 5000, 700, 150, 12, 0.01f, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> x = roomResponse(c.n, c.delay, c.gap, 77, c.tailLevel);
        const AnalysisParams params{c.step, -30.0f, c.findDirectEnd};
        AnalysisResult got{}, want{};
        const bool ok = analyseImpulseResponse(x.data(), c.n, params, got);
        ASSERT_EQ(ok, bruteAnalysis(x, params, want));
        ASSERT_TRUE(ok);
        EXPECT_EQ(got.onset, want.onset);
        EXPECT_EQ(got.directEnd, want.directEnd);
        EXPECT_EQ(got.directEndCopy1, want.directEnd);
        EXPECT_EQ(got.directEndCopy2, want.directEnd);
        EXPECT_EQ(got.peakIndex, want.peakIndex);
        // The peaks are compared exactly because they are magnitudes of single samples, with no
        // sum that could round differently.
        EXPECT_EQ(got.peak, want.peak);
        EXPECT_EQ(got.tailPeak, want.tailPeak);
        // The onset comes one window ahead of the direct sound.
        EXPECT_LE(got.onset, c.delay);
        EXPECT_GE(got.onset, c.delay - c.step);
        if (c.findDirectEnd) {
            EXPECT_GT(got.directEnd, c.delay);
            // The tail starts at delay + 30 + gap, and a window centred up to one step earlier
            // already reaches it. In the first case the limit is 500 + 30 + 300 + 10 = 840.
            EXPECT_LT(got.directEnd, c.delay + 30 + c.gap + c.step);
        } else {
            EXPECT_EQ(got.directEnd, got.onset);
            EXPECT_EQ(got.peakIndex, got.onset);
            EXPECT_EQ(got.peak, std::fabs(x[got.onset]));
        }
    }
}

TEST(ImpulseAnalysis, EdgeCases) {
    AnalysisResult r{};
    // A step of 44 needs at least 88 samples, so 87 is the longest length that has to fail.
    const AnalysisParams params{44, -30.0f, true};
    // Too short: fewer than two steps.
    const std::vector<float> shortChannel = noiseBurst(87, 1);
    EXPECT_FALSE(analyseImpulseResponse(shortChannel.data(), 87, params, r));
    const std::vector<float> longer = roomResponse(1000, 100, 100, 5, 0.3f);
    EXPECT_TRUE(analyseImpulseResponse(longer.data(), 1000, params, r));
    // Silence has no onset.
    const std::vector<float> silence(5000, 0.0f);
    EXPECT_FALSE(analyseImpulseResponse(silence.data(), 5000, params, r));
    // A monotone decay never rises again after its first maximum.
    std::vector<float> decay(5000);
    for (int k = 0; k < 5000; ++k)
        decay[k] = std::exp(-0.002f * k);
    EXPECT_FALSE(analyseImpulseResponse(decay.data(), 5000, params, r));
    const AnalysisParams onsetOnly{44, -30.0f, false};
    ASSERT_TRUE(analyseImpulseResponse(decay.data(), 5000, onsetOnly, r));
    // The first window already holds enough of the decay to pass the threshold. With directEnd
    // equal to the onset, the tail is the whole signal, so tailPeak is the first sample too.
    EXPECT_EQ(r.onset, 0);
    EXPECT_EQ(r.directEnd, 0);
    EXPECT_EQ(r.peakIndex, 0);
    EXPECT_EQ(r.peak, 1.0f);
    EXPECT_EQ(r.tailPeak, 1.0f);
    // A step of 0 (a rate below 1 kHz) cannot be analysed.
    const AnalysisParams noStep{0, -30.0f, false};
    EXPECT_FALSE(analyseImpulseResponse(decay.data(), 5000, noStep, r));
}

TEST(NormalisationGain, KnownValuesAndNaiveSum) {
    // An empty channel still has a finite gain, and its null pointer goes with a length of 0.
    EXPECT_NEAR(irNormalisationGain(nullptr, 0), 17000.0, 0.01);
    const float pair[] = {0.5f, -0.5f};
    // The peak is 0.5 and the sum of magnitudes 1.0, which gives about 0.749 * 3.4 = 2.55.
    EXPECT_DOUBLE_EQ(irNormalisationGain(pair, 2), std::pow(0.5 / 1.0, 5.0 / 12.0) * 1.7 / 0.5);
    const std::vector<float> x = noiseBurst(10000, 9, 0.25f);
    double peak = 0.0, sum = 0.0;
    for (float v : x) {
        peak = std::max(peak, std::fabs(double(v)));
        sum += std::fabs(double(v));
    }
    // Dividing by the expected gain makes the tolerance relative, which leaves room for rounding
    // in a sum of 10000 terms.
    EXPECT_NEAR(irNormalisationGain(x.data(), 10000) / (std::pow(peak / sum, 5.0 / 12.0) * 1.7 / peak), 1.0,
                1e-5);
}

TEST(ModelChannelAnalysis, FailedAnalysisZeroesTheRecordButKeepsTheGain) {
    ModelChannelInfo record{};
    // Non-zero values are planted first, so that the zeros expected below can only come from the
    // call.
    record.chunkId = 0x10007;
    record.reserved[3] = 9;
    const std::vector<float> x = noiseBurst(87, 2);
    analyseModelChannel(x.data(), 87, 44100, true, record);
    EXPECT_EQ(record.chunkId, 0u);
    EXPECT_EQ(record.onset, 0);
    EXPECT_EQ(record.reserved[3], 0u);
    EXPECT_EQ(record.gain, static_cast<float>(irNormalisationGain(x.data(), 87)));

    // The same record is used again, so a successful analysis must also fill one that a failed
    // analysis has cleared.
    const std::vector<float> room = roomResponse(20000, 500, 300, 3, 0.3f);
    analyseModelChannel(room.data(), 20000, 44100, true, record);
    AnalysisResult r{};
    ASSERT_TRUE(analyseImpulseResponse(room.data(), 20000, AnalysisParams{44, -30.0f, true}, r));
    EXPECT_EQ(record.onset, r.onset);
    EXPECT_EQ(record.peakIndex, r.peakIndex);
    EXPECT_EQ(record.directEnd, r.directEnd);
    EXPECT_EQ(record.directEndCopy1, r.directEnd);
    EXPECT_EQ(record.peak, r.peak);
    EXPECT_EQ(record.tailPeak, r.tailPeak);
    // The gain normalises the part after the direct sound.
    EXPECT_EQ(record.gain,
              static_cast<float>(irNormalisationGain(room.data() + r.directEnd, 20000 - r.directEnd)));
}

} // namespace
