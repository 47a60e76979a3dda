/*
 * Runs synthetic channels through the renderer and checks the samples, lengths and flags that come
 * out. Most tests follow one path: engineDefaults gives the parameter array, the test changes a
 * few entries, makeParams turns them into RenderParams, and the render helper runs prepare and
 * then render on a fresh unit. The unit writes the used length back into the parameters it is
 * handed, so tests read it from the returned copy. Effects that scale samples are compared with a
 * second render without the effect, which cancels resampling error, while effects that move
 * samples are judged by peaks, zero crossings or energy.
 */
#include "IRRenderMath.h"
#include "IRRenderUnit.h"
#include "ParamTables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Far above the level of the test signals, which stay around 1, so an exact comparison reveals a
// stray write.
constexpr float kGuard = 12345.0f;
// Only the first 64 samples past the output are watched; a write further out would also leave the
// vector.
constexpr int kGuardLen = 64;

using Signal = std::vector<float>;

// Returns a fresh copy, so a test can change entries through toIndex(ParamId) without affecting
// the next one.
std::vector<float> engineDefaults() {
    const auto defaults = hostParamDefaults();
    return std::vector<float>(defaults.begin(), defaults.end());
}

// The render parameters as the engine builds them for a loaded channel.
RenderParams makeParams(const std::vector<float>& params, float irRate, float engineRate, int length,
                        int targetMode, bool playImportIR = false, int erMaxDelay = 0) {
    // irRate and length describe the channel and are filled in here because setRenderTarget leaves
    // them alone. The render length has to be worked out first, as setRenderTarget takes it as an
    // argument. Fields not reached by either step, such as keepDirect and directEnd, keep their
    // defaults until a test sets them on the returned value.
    RenderParams p;
    p.irRate = irRate;
    p.length = length;
    const int len = renderLength(length, irRate, engineRate, params[toIndex(ParamId::IRMainTime)]);
    setRenderTarget(p, params.data(), engineRate, len, playImportIR, targetMode, erMaxDelay);
    return p;
}

// p is the copy after rendering, so p.usedLen is what the unit wrote. It can be smaller than
// outLen: mode 1 is expected to report the full 48000 as outLen in the tail test, while its used
// length ends just past the crossover.
struct Result {
    Signal out;
    RenderParams p;
    int outLen = 0;
};

// Renders ir with p into a buffer with a guard zone behind it, which must stay untouched.
Result render(const Signal& ir, RenderParams p) {
    // p comes by value, so the caller can render the same parameters again with usedLen as it was.
    // The result of prepare is not looked at: after a refusal the unit still has to fill the
    // output with silence.
    IRRenderUnit unit;
    unit.prepare(ir.data(), p);
    // The clamp to 0 matters because a negative renderLen cast to size_t would ask for an enormous
    // buffer.
    std::vector<float> buffer(static_cast<size_t>(std::max(p.renderLen, 0)) + kGuardLen, kGuard);
    unit.render(buffer.data(), p);
    for (int i = 0; i < kGuardLen; ++i)
        EXPECT_EQ(buffer[buffer.size() - kGuardLen + i], kGuard) << "write past the output at " << i;
    // With the guard removed, out.size() equals renderLen and whole outputs can be compared with
    // ==.
    buffer.resize(buffer.size() - kGuardLen);
    return {buffer, p, unit.outLen()};
}

// White noise, lowpassed at 0.4 of Nyquist by a windowed sinc (double precision), faded in over
// 2 ms and decaying exponentially: a band-limited reverb-like response.
Signal decayingNoise(int n, float rate, unsigned seed, double decaySeconds = 0.3) {
    // The seed fixes the noise, so two calls with the same arguments give the same channel and
    // different seeds give unrelated ones.
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, 1.0);
    // The filter has 129 taps, 64 on each side of its centre. The noise is longer than the output
    // by the same 64 on each side, so the first and last outputs also see a full window and no
    // index leaves the vector.
    const int half = 64;
    std::vector<double> white(n + 2 * half);
    for (double& v : white)
        v = dist(gen);
    Signal out(n);
    // Nyquist is 0.5 cycles per sample, so the cutoff is 0.2, which is 9600 Hz at 48 kHz.
    const double fc = 0.4 * 0.5; // cycles per sample
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = -half; k <= half; ++k) {
            // At k = 0 the quotient would be 0/0; its limit is 2 x fc = 0.4.
            const double sinc = k == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * k) / (kPi * k);
            // Dividing by half + 1 puts the zeros of the window one tap outside the filter, so the
            // outermost taps still count a little.
            const double window = 0.5 + 0.5 * std::cos(kPi * k / (half + 1));
            sum += white[i + half + k] * sinc * window;
        }
        // Time starts at 0, so the first sample is exactly 0. At 48 kHz the fade-in is complete
        // after 96 samples.
        const double t = i / static_cast<double>(rate);
        const double fade = std::min(1.0, t / 0.002);
        out[i] = static_cast<float>(sum * fade * std::exp(-t / decaySeconds) * 0.5);
    }
    return out;
}

// Starts at phase 0. freq and rate only have to share a unit, since just their ratio enters.
Signal sine(int n, double freq, double rate, double amp) {
    Signal out(n);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(amp * std::sin(2.0 * kPi * freq * i / rate));
    return out;
}

// Short smooth pulses (a 9-sample Hann) at the given sample positions.
Signal pulses(int n, std::initializer_list<int> positions) {
    // The peak is 1 at the position itself and the outermost samples, four away, are about 0.095;
    // five away the formula reaches 0. Each position needs four samples of room on both sides, as
    // the indices are not checked. Pulses that overlap add up.
    Signal out(n, 0.0f);
    for (int at : positions)
        for (int k = -4; k <= 4; ++k)
            out[at + k] += static_cast<float>(0.5 + 0.5 * std::cos(kPi * k / 5.0));
    return out;
}

// Frequency from the rising zero crossings in [from, to), located by linear interpolation.
double zeroCrossingFrequency(const Signal& x, int from, int to, double rate) {
    // n rising crossings span n - 1 periods, so only the first and last positions enter the
    // result, and a longer range gives a finer reading. Crossing positions are not negative, so -1
    // can stand for none found yet.
    double first = -1.0, last = -1.0;
    int count = 0;
    for (int i = from; i + 1 < to; ++i)
        if (x[i] < 0.0f && x[i + 1] >= 0.0f) {
            // With x[i] = -0.25 and x[i + 1] = 0.75 the quotient is -0.25 / -1.0, which puts the
            // crossing at i + 0.25. The condition above makes the divisor strictly negative.
            const double at = i + x[i] / static_cast<double>(x[i] - x[i + 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++count;
        }
    // One crossing gives no period and last - first would be 0. The returned 0 then fails the
    // caller's comparison with the expected frequency.
    if (count < 2)
        return 0.0;
    return (count - 1) * rate / (last - first);
}

// Compares magnitudes, so a negative peak counts too, and the first of several equal peaks wins.
// The range must lie inside x and hold at least one sample.
int peakIndex(const Signal& x, int from, int to) {
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    return best;
}

// Sum of squares over [from, to), kept in double so that many small tail samples are not lost next
// to a large running sum. An empty range gives 0.
double energy(const Signal& x, int from, int to) {
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

// Searches from the end with an exact comparison, so the faintest tail sample counts. An all-zero
// signal gives -1.
int lastNonZero(const Signal& x) {
    for (int i = static_cast<int>(x.size()) - 1; i >= 0; --i)
        if (x[i] != 0.0f)
            return i;
    return -1;
}

// out[i] == ref[i] x gain(i) for i in [from, to).
template <class Gain> void expectScaled(const Signal& out, const Signal& ref, int from, int to, Gain gain) {
    // Stops reporting after five bad samples; a wrong gain would otherwise print thousands of
    // lines.
    int failures = 0;
    for (int i = from; i < to && failures < 5; ++i) {
        const double expected = ref[i] * static_cast<double>(gain(i));
        // The tolerance follows ref and not the expected value, so it does not shrink to nothing
        // where the gain nears 0. For ref = 0.5 it is about 5e-7, room for a few single-precision
        // roundings. The 1e-9 covers samples where ref itself is 0.
        if (std::fabs(out[i] - expected) > 1e-6 * std::fabs(ref[i]) + 1e-9) {
            ADD_FAILURE() << "sample " << i << ": " << out[i] << " expected " << expected;
            ++failures;
        }
    }
}

// The comparison is exact because cut regions have to be cleared and not merely faded to something
// small. Only the first offender is reported.
void expectZero(const Signal& out, int from, int to) {
    for (int i = from; i < to; ++i)
        if (out[i] != 0.0f) {
            ADD_FAILURE() << "sample " << i << " is " << out[i] << ", expected 0";
            return;
        }
}

// A main time above 0.5 makes room for length x (0.5 + main time): 48000 x 1.25 = 60000 at 0.75.
// At 0.5 or below the plain length stays, since a shorter tail fits anyway. Fractions are dropped,
// so 12345 samples from 44.1 to 48 kHz give 13436 and not 13437. Unusable rates and results too
// large for an int have to give 0, because converting such a float to int is undefined in C++.
TEST(RenderLength, FollowsRateRatioAndMainTime) {
    struct Case {
        const char* name;
        int irLength;
        float irRate, engineRate, mainTime;
        int expected;
    };
    const Case cases[] = {
        {"44.1 to 48 kHz, plain", 44100, 44100, 48000, 0.5f, 48000},
        {"odd length", 12345, 44100, 48000, 0.5f, static_cast<int>(12345.0 * 48000 / 44100)},
        {"shorter tail needs no room", 44100, 44100, 48000, 0.25f, 48000},
        {"0.75 leaves room for 1.25", 44100, 44100, 48000, 0.75f, 60000},
        {"1.0 leaves room for 1.5", 44100, 44100, 48000, 1.0f, 72000},
        // The ratio is single precision: 0.91875 falls just short.
        {"48 to 44.1 kHz", 48000, 48000, 44100, 0.5f, 44099},
        {"96 to 48 kHz", 96000, 96000, 48000, 0.5f, 48000},
        {"no samples", 0, 44100, 48000, 0.5f, 0},
        {"rate 0", 44100, 0, 48000, 0.5f, 0},
        {"negative rate", 44100, -44100, 48000, 0.5f, 0},
        {"engine rate NaN", 44100, 44100, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0},
        {"does not fit an int", INT_MAX / 2, 8000, 192000, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderLength(c.irLength, c.irRate, c.engineRate, c.mainTime), c.expected) << c.name;
}

// Each mode picks its own crossover: mode 0 from ERTailCross, (1.0 x 0.09 + 0.03) s x 48000 =
// 5760; mode 1 from the room sizes; mode 2 from the delay passed in, 777; mode 3 has none. Spread
// survives in modes 0 and 1, size in modes 0 and 2, and reverse in mode 0. Where a mode does not
// use a value it gets the neutral one, 1.0 or false, so the parameters start away from neutral to
// make a leak visible.
TEST(SetRenderTarget, CrossoverAndShapingFollowTheTargetMode) {
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::ERTailCross)] = 1.0f;
    params[toIndex(ParamId::IRReverse)] = 1.0f;
    params[toIndex(ParamId::IRSpread)] = 0.3f;
    params[toIndex(ParamId::IRSize)] = 0.6f;
    params[toIndex(ParamId::RoomSize)] = 0.5f;
    params[toIndex(ParamId::Size)] = 0.5f;
    params[toIndex(ParamId::Length)] = 0.7f;
    struct Case {
        int mode;
        int crossover;
        bool reverse;
        float spread, size;
    };
    const Case cases[] = {
        {0, 5760, true, 0.3f, 0.6f},  // 120 ms at 48 kHz
        {1, 1920, false, 0.3f, 1.0f}, // 40 ms
        {2, 777, false, 1.0f, 0.6f},
        {3, 0, false, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RenderParams p;
        p.irRate = 44100.0f;
        p.length = 1000;
        // The import flag is set together with mode 3 here, so notImport is expected to be false
        // in that case alone. Imports in the other modes are covered by AnImportIsRenderedPlain.
        setRenderTarget(p, params.data(), 48000.0f, 5000, c.mode == 3, c.mode, 777);
        EXPECT_EQ(p.crossover, c.crossover);
        EXPECT_EQ(p.reverse, c.reverse);
        EXPECT_EQ(p.spread, c.spread);
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.targetMode, c.mode);
        EXPECT_EQ(p.notImport, c.mode != 3);
        EXPECT_EQ(p.renderLen, 5000);
        EXPECT_EQ(p.usedLen, 5000);
        EXPECT_EQ(p.engineRate, 48000.0f);
        EXPECT_EQ(p.lengthParam, 0.7f);
        EXPECT_EQ(p.irRate, 44100.0f); // the channel's fields stay
        EXPECT_EQ(p.length, 1000);
    }
    EXPECT_EQ(static_cast<int>((0.0f * 0.09f + 0.03f) * 48000.0f), 1440); // ERTailCross 0 is 30 ms
}

// Both rates are equal, so output and input can be compared sample by sample. The noise ends at
// 0.4 of Nyquist, which keeps the band edge, where resampling is least exact, out of the result.
TEST(IRRenderUnit, NeutralRenderIsCloseToTheInput) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        const int n = static_cast<int>(rate * 0.5f);
        const Signal ir = decayingNoise(n, rate, 7);
        const Result r = render(ir, makeParams(engineDefaults(), rate, rate, n, 0));
        ASSERT_EQ(r.p.renderLen, n);
        EXPECT_EQ(r.outLen, n);
        EXPECT_EQ(r.p.usedLen, n);
        double err = 0.0;
        for (int i = 0; i < n; ++i)
            err += (r.out[i] - ir[i]) * static_cast<double>(r.out[i] - ir[i]);
        // -40 dB means the error holds less than a ten-thousandth of the input's energy.
        EXPECT_LT(10.0 * std::log10(err / energy(ir, 0, n)), -40.0);
    }
}

// A wrong step between read positions would shift the pitch, and a wrong filter gain would change
// the level, so both are measured. Mode 3 keeps shaping out of the picture.
TEST(IRRenderUnit, ASineKeepsItsFrequencyAcrossRates) {
    struct Case {
        float irRate, engineRate;
        double freq;
    };
    const Case cases[] = {{44100, 48000, 1000}, {44100, 48000, 5000}, {44100, 96000, 1000},
                          {48000, 44100, 1000}, {96000, 48000, 2000}, {48000, 48000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.irRate << " -> " << c.engineRate << " at " << c.freq);
        // One second of input, so the output should have about engineRate samples. It can be one
        // short because the rate ratio is rounded and the length truncated.
        const int n = static_cast<int>(c.irRate);
        const Signal ir = sine(n, c.freq, c.irRate, 0.5);
        const Result r = render(ir, makeParams(engineDefaults(), c.irRate, c.engineRate, n, 3));
        const int len = r.p.renderLen;
        ASSERT_NEAR(len, c.engineRate, 1.0);
        // A tenth is left out at each end, where the filter runs over the abrupt start and stop of
        // the sine.
        EXPECT_NEAR(zeroCrossingFrequency(r.out, len / 10, len - len / 10, c.engineRate), c.freq, 0.01);
        const double rms = std::sqrt(energy(r.out, len / 10, len - len / 10) / (len - 2 * (len / 10)));
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354; 0.2 dB allows roughly
        // 2 % either way.
        EXPECT_NEAR(20.0 * std::log10(rms / (0.5 / std::sqrt(2.0))), 0.0, 0.2);
    }
}

// The tail aims at (0.5 + main time) times the plain length, so 0.25 gives 36000 of 48000 samples.
// The room in renderLen grows for longer tails but does not shrink for shorter ones, which is why
// the cases list both lengths.
TEST(IRRenderUnit, TailLengthFollowsMainTime) {
    const float irRate = 44100.0f, rate = 48000.0f;
    const int n = 44100;
    const Signal ir = decayingNoise(n, irRate, 3, 0.6);
    std::vector<float> params = engineDefaults();
    const Result plain = render(ir, makeParams(params, irRate, rate, n, 0));
    const int crossover = plain.p.crossover;
    ASSERT_EQ(plain.p.renderLen, 48000);
    EXPECT_EQ(plain.outLen, 48000);

    struct Case {
        const char* name;
        float mainTime;
        int mode;
        bool import;
        int renderLen, outLen;
    };
    // renderLength knows the main time but not the import flag. An import at 0.75 therefore gets a
    // buffer of 60000 and fills only 48000 of it.
    const Case cases[] = {
        {"0.75 lengthens to 1.25", 0.75f, 0, false, 60000, 60000},
        {"1.0 lengthens to 1.5", 1.0f, 0, false, 72000, 72000},
        {"0.25 shortens to 0.75", 0.25f, 0, false, 48000, 36000},
        {"0 shortens to 0.5", 0.0f, 0, false, 48000, 24000},
        {"0.25 in mode 2 shortens", 0.25f, 2, false, 48000, 36000},
        {"mode 1 stays plain", 0.25f, 1, false, 48000, 48000},
        {"mode 3 stays plain", 0.25f, 3, false, 48000, 48000},
        {"an import stays plain", 0.25f, 0, true, 48000, 48000},
        {"an import keeps its length", 0.75f, 0, true, 60000, 48000},
        {"0.5 + 0.004 stays plain", 0.504f, 0, false, 48191, 48000}, // room: 1.004 x 48000, rounded down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params[toIndex(ParamId::IRMainTime)] = c.mainTime;
        const Result r = render(ir, makeParams(params, irRate, rate, n, c.mode, c.import));
        ASSERT_EQ(r.p.renderLen, c.renderLen);
        // Selects the cases that really shorten; the others have an exact outLen.
        if (c.mainTime < 0.5f && c.mode != 1 && c.mode != 3 && !c.import) {
            // Splices come in steps of S (50 ms): the tail may end up to a splice and a half
            // beyond the aimed length, never much short of it.
            EXPECT_GE(r.outLen, c.outLen - 2);
            // At 48 kHz S is 2400 samples, so a splice and a half is 3600.
            EXPECT_LE(r.outLen, c.outLen + 3600);
            EXPECT_LE(lastNonZero(r.out), r.outLen);
            // Together with the check above this pins outLen from both sides: nothing sounds
            // beyond it, and the last 2000 samples before it are not silent.
            EXPECT_GT(energy(r.out, r.outLen - 2000, r.outLen), 0.0);
        } else {
            EXPECT_EQ(r.outLen, c.outLen);
        }
        // Mode 1 is left out because it cuts usedLen down to just past the crossover, whatever
        // outLen says.
        if (c.mode == 0 || c.mode == 3 || c.import) {
            EXPECT_EQ(r.p.usedLen, std::min(r.outLen, r.p.renderLen));
        }
        if (c.mainTime > 0.505f && !c.import) {
            // The added tail reaches the end of the room that was made for it...
            EXPECT_GT(energy(r.out, c.renderLen - 4000, c.renderLen - 10), 0.0);
            // ...and the early part is the plain one.
            for (int i = 0; i < crossover; ++i)
                ASSERT_EQ(r.out[i], plain.out[i]) << i;
        }
    }
}

// A tail shortened by reading faster would raise the pitch; cutting pieces out and crossfading the
// ends keeps it. The sine is measured in the stretches between the crossfades, where the output
// has to run at the original 1000 Hz. The phase may change from one stretch to the next, so a
// reading across a splice would be off.
TEST(IRRenderUnit, ShorteningKeepsThePitch) {
    const float rate = 48000.0f;
    const int n = 96000; // 2 s
    Signal ir = sine(n, 1000.0, rate, 0.5);
    for (int i = 0; i < n; ++i)
        ir[i] *= static_cast<float>(std::exp(-i / (1.5 * rate)));
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::IRMainTime)] = 0.25f;
    const Result r = render(ir, makeParams(params, rate, rate, n, 0));
    const int crossover = r.p.crossover;
    // 50 ms at 48 kHz, the length removed by each splice.
    const int S = 2400;
    // Aimed length is 96000 x 0.75 = 72000, so 24000 samples have to go, which takes 10 splices.
    const int k = (96000 - 72000) / S;
    // The k splices divide the shortened tail into k + 1 equal stretches. For a crossover of 4800
    // this gives 67200 / 11, truncated to 6109.
    const int G = static_cast<int>(static_cast<float>(72000 - crossover) / (k + 1));
    EXPECT_NEAR(r.outLen, 72000, S);
    for (int splice = 0; splice <= k; ++splice) {
        // Every stretch but the first opens with the crossfade of the splice before it, S samples
        // long, which is skipped. With a crossover of 4800 and G = 6109 the second window runs
        // from 13409 to 16918. The 100 samples at both ends absorb rounding of the splice
        // positions.
        const int from = crossover + splice * G + (splice > 0 ? S : 0) + 100;
        const int to = crossover + (splice + 1) * G - 100;
        EXPECT_NEAR(zeroCrossingFrequency(r.out, from, to, rate), 1000.0, 0.05)
            << "between splices " << splice;
    }
    // No clicks: the splices are crossfades.
    float biggestStep = 0.0f;
    for (int i = crossover; i + 1 < r.outLen; ++i)
        biggestStep = std::max(biggestStep, std::fabs(r.out[i + 1] - r.out[i]));
    // The steepest step of the sine itself is 0.5 x 2 x pi x 1000 / 48000, about 0.065, and 5 % is
    // added. A hard cut at an unlucky phase could jump by up to twice the amplitude and would
    // stand out clearly.
    EXPECT_LT(biggestStep, 0.5f * 2.0f * static_cast<float>(kPi) * 1000.0f / rate * 1.05f);
}

// Three pulses lie before the crossover and one behind it, so a single render shows both that the
// early part moves and that the tail does not.
TEST(IRRenderUnit, SpreadCompressesTheEarlyReflections) {
    const float rate = 48000.0f;
    const int n = 24000;
    const Signal ir = pulses(n, {480, 1440, 2880, 7200});
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::ERTailCross)] = 0.7777778f; // 100 ms
    const Result full = render(ir, makeParams(params, rate, rate, n, 0));
    const int crossover = full.p.crossover;
    ASSERT_EQ(crossover, 4800);
    // At full spread nothing may move; this is the baseline for the shifted positions below.
    for (int at : {480, 1440, 2880, 7200})
        EXPECT_EQ(peakIndex(full.out, at - 100, at + 100), at);

    params[toIndex(ParamId::IRSpread)] = 0.0f;
    const Result spread = render(ir, makeParams(params, rate, rate, n, 0));
    // The first 20 ms stay, the rest of the early part comes four times faster, then silence.
    const int e = 960;
    EXPECT_EQ(peakIndex(spread.out, 380, 580), 480);
    // The pulse at 1440 is 480 samples past the fixed part and lands at 960 + 480 / 4 = 1080. The
    // next one, from 2880, lands at 960 + 1920 / 4 = 1440. One sample either way is allowed
    // because a read position can fall between samples.
    EXPECT_NEAR(peakIndex(spread.out, 1000, 1200), e + (1440 - e) / 4, 1);
    EXPECT_NEAR(peakIndex(spread.out, 1300, 1600), e + (2880 - e) / 4, 1);
    // The compressed part ends at 960 + 3840 / 4 = 1920, so silence is expected from 1921 up to
    // the crossover at 4800.
    expectZero(spread.out, e + (crossover - e) / 4 + 1, crossover);
    // The tail is where it was.
    for (int i = crossover; i < n; ++i)
        ASSERT_NEAR(spread.out[i], full.out[i], 1e-6f) << i;

    params[toIndex(ParamId::IRSpread)] = 0.995f; // counts as full spread
    const Result almost = render(ir, makeParams(params, rate, rate, n, 0));
    // Exact equality shows that the compression is skipped altogether near 1 and not run with a
    // factor close to 1.
    EXPECT_EQ(almost.out, full.out);
}

// Size 0 makes everything after the crossover run twice as fast and leaves the early part alone.
// With the crossover at 4800, the pulse at 7200 moves to 6000 and the one at 14400 to 9600.
TEST(IRRenderUnit, SizeCompressesThePartAfterTheCrossover) {
    const float rate = 48000.0f;
    const int n = 24000;
    const Signal ir = pulses(n, {2400, 7200, 14400});
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::ERTailCross)] = 0.7777778f;
    params[toIndex(ParamId::IRSize)] = 0.0f;
    const Result r = render(ir, makeParams(params, rate, rate, n, 0));
    const int ce = r.p.crossover;
    // (24000 - 4800) x 0.5 + 4800 = 14400. The buffer keeps its 24000 samples, so the rest has to
    // be cleared, as checked further down.
    EXPECT_EQ(r.outLen, static_cast<int>((n - ce) * 0.5) + ce);
    EXPECT_EQ(peakIndex(r.out, 2300, 2500), 2400);
    EXPECT_NEAR(peakIndex(r.out, 5000, 7000), ce + (7200 - ce) / 2, 1);
    EXPECT_NEAR(peakIndex(r.out, 8000, 11000), ce + (14400 - ce) / 2, 1);
    expectZero(r.out, r.outLen, r.p.renderLen);
    EXPECT_EQ(r.p.usedLen, r.outLen);
}

// A reference for the mode cuts: the same channel rendered for mode 3 (no shaping, no cuts).
Result reference(const Signal& ir, float rate) {
    return render(ir, makeParams(engineDefaults(), rate, rate, static_cast<int>(ir.size()), 3));
}

// The fade-out starts at the crossover and lasts nf samples, 1 ms at 48 kHz. The early part thus
// keeps its full level, and the used length is 4800 + 48 = 4848. The room sizes are raised to 1 to
// reach the 100 ms crossover.
TEST(IRRenderUnit, ModeOneKeepsOnlyTheEarlyPart) {
    const float rate = 48000.0f;
    const int n = 24000;
    const Signal ir = decayingNoise(n, rate, 11);
    const Result ref = reference(ir, rate);
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::RoomSize)] = 1.0f;
    params[toIndex(ParamId::Size)] = 1.0f;
    const Result r = render(ir, makeParams(params, rate, rate, n, 1));
    const int crossover = r.p.crossover, nf = 48;
    ASSERT_EQ(crossover, 4800); // 100 ms
    expectScaled(r.out, ref.out, 0, crossover, [](int) { return 1.0f; });
    expectScaled(r.out, ref.out, crossover, crossover + nf,
                 [&](int i) { return 1.0f - smoothFade(static_cast<float>(i - crossover) / nf); });
    expectZero(r.out, crossover + nf, n);
    EXPECT_EQ(r.p.usedLen, crossover + nf);
}

// Everything before erMaxDelay is silent and the tail fades in from there over 1 ms. With a delay
// of 0 there is nothing to cut, yet the fade-in still covers the first 48 samples. The used length
// stays n because the cut is at the front.
TEST(IRRenderUnit, ModeTwoLeavesTheEarlyPartToTheReflections) {
    const float rate = 48000.0f;
    const int n = 24000, nf = 48;
    const Signal ir = decayingNoise(n, rate, 13);
    const Result ref = reference(ir, rate);
    for (int erMaxDelay : {0, 1000}) {
        SCOPED_TRACE(erMaxDelay);
        const Result r = render(ir, makeParams(engineDefaults(), rate, rate, n, 2, false, erMaxDelay));
        expectZero(r.out, 0, erMaxDelay);
        expectScaled(r.out, ref.out, erMaxDelay, erMaxDelay + nf,
                     [&](int i) { return smoothFade(static_cast<float>(i - erMaxDelay) / nf); });
        expectScaled(r.out, ref.out, erMaxDelay + nf, n, [](int) { return 1.0f; });
        EXPECT_EQ(r.p.usedLen, n);
    }
}

TEST(IRRenderUnit, DirectSoundRemoval) {
    const float rate = 48000.0f;
    const int n = 12000, nf = 48;
    const Signal ir = decayingNoise(n, rate, 17);
    const Result ref = reference(ir, rate);
    struct Case {
        const char* name;
        float directivity;
        int directEnd, cut;
    };
    // The expected cut is the later of directEnd and directivity x 20 ms, which is 960 samples at
    // 48 kHz. Directivity 1.0 gives 960 against 500, while 0.5 gives 480 and loses to 700.
    const Case cases[] = {{"analysed end", 0.0f, 500, 500},
                          {"directivity reaches 20 ms", 1.0f, 500, 960},
                          {"analysed end beyond", 0.5f, 700, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderParams p = makeParams(engineDefaults(), rate, rate, n, 0);
        // Set after makeParams, which has no argument for these fields.
        p.keepDirect = false;
        p.directEnd = c.directEnd;
        p.directivity = c.directivity;
        const Result r = render(ir, p);
        expectZero(r.out, 0, c.cut);
        expectScaled(r.out, ref.out, c.cut, c.cut + nf,
                     [&](int i) { return smoothFade(static_cast<float>(i - c.cut) / nf); });
        expectScaled(r.out, ref.out, c.cut + nf, n, [](int) { return 1.0f; });
    }
}

// The side the balance leans towards stays at full level and the other is turned down: 0.75 gives
// the early part 2 x (1 - 0.75) = 0.5 and leaves the tail at 1.
TEST(IRRenderUnit, EarlyTailBalance) {
    const float rate = 48000.0f;
    const int n = 12000, nf = 48;
    const Signal ir = decayingNoise(n, rate, 19);
    const Result ref = reference(ir, rate);
    struct Case {
        float balance, early, tail;
    };
    for (const Case& c : {Case{1.0f, 0.0f, 1.0f}, Case{0.0f, 1.0f, 0.0f}, Case{0.75f, 0.5f, 1.0f}}) {
        SCOPED_TRACE(c.balance);
        std::vector<float> params = engineDefaults();
        params[toIndex(ParamId::ERTailBal)] = c.balance;
        const Result r = render(ir, makeParams(params, rate, rate, n, 0));
        const int x = r.p.crossover;
        expectScaled(r.out, ref.out, 0, x, [&](int) { return c.early; });
        // The gain glides between the two levels over nf samples after the crossover. At 24
        // samples smoothFade(0.5) is about 0.5, so balance 0.75 has a gain near 0.75 there.
        expectScaled(r.out, ref.out, x, x + nf, [&](int i) {
            return c.early + (c.tail - c.early) * smoothFade(static_cast<float>(i - x) / nf);
        });
        expectScaled(r.out, ref.out, x + nf, n, [&](int) { return c.tail; });
    }
}

TEST(IRRenderUnit, LengthAttackAndDecayEnvelopes) {
    const float rate = 48000.0f;
    const int n = 12000, nf = 48;
    const Signal ir = decayingNoise(n, rate, 23);
    const Result ref = render(ir, makeParams(engineDefaults(), rate, rate, n, 0));
    auto linear = [](float x) { return x; };
    auto quartic = [](float x) { return x * x * x * x; };

    struct Case {
        const char* name;
        float length, attackTime, attackSlope, decayTime, decaySlope;
    };
    // Slope 0.5 means a straight line and slope 0 means x^4, the two shapes the gain below can
    // compute. The second case sits exactly on both thresholds and must behave like neutral times,
    // although its slopes are steep.
    const Case cases[] = {
        {"neutral", 1.0f, 0.0f, 0.5f, 1.0f, 0.5f},
        {"attack at its threshold is off", 1.0f, 0.005f, 0.0f, 0.995f, 0.0f},
        {"length half", 0.5f, 0.0f, 0.5f, 1.0f, 0.5f},
        {"linear attack", 1.0f, 0.5f, 0.5f, 1.0f, 0.5f},
        {"steep attack", 1.0f, 0.25f, 0.0f, 1.0f, 0.5f},
        {"linear decay", 1.0f, 0.0f, 0.5f, 0.5f, 0.5f},
        {"all three", 0.6f, 0.2f, 0.5f, 0.7f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> params = engineDefaults();
        params[toIndex(ParamId::Length)] = c.length;
        params[toIndex(ParamId::AttackTime)] = c.attackTime;
        params[toIndex(ParamId::AttackSlope)] = c.attackSlope;
        params[toIndex(ParamId::DecayTime)] = c.decayTime;
        params[toIndex(ParamId::DecaySlope)] = c.decaySlope;
        const Result r = render(ir, makeParams(params, rate, rate, n, 0));

        // The expected gain of every sample, computed independently of the renderer's order.
        const int end = c.length < 1.0f ? static_cast<int>(n * c.length) : n;
        const int na = c.attackTime > 0.005f ? static_cast<int>(end * c.attackTime) : 0;
        const int start = c.decayTime < 0.995f ? static_cast<int>(end * c.decayTime) : end;
        // The decay length is not truncated, unlike its start, so the two can differ by a fraction
        // of a sample.
        const float nd = static_cast<float>(end) - static_cast<float>(end) * c.decayTime;
        auto gain = [&](int i) {
            double g = 1.0;
            if (i >= end)
                return 0.0f;
            // The fade ends at the new end, so it lies inside the kept part and adds nothing to
            // the used length.
            if (c.length < 1.0f && i >= end - nf)
                g *= 1.0f - smoothFade(static_cast<float>(i - (end - nf)) / nf);
            if (i < na) {
                // Counting from i + 1 gives the first sample 1 / na instead of 0 and lets the last
                // attack sample reach exactly 1.
                const float x = static_cast<float>(i + 1) / na;
                g *= c.attackSlope == 0.5f ? linear(x) : quartic(x);
            }
            if (i >= start) {
                // The counterpart of the attack: the first decay sample is already one step below
                // 1. For a decay of 2160 samples the last one comes to 1 - 2160 / 2160 = 0.
                const float x = 1.0f - static_cast<float>(i - start + 1) / nd;
                g *= c.decaySlope == 0.5f ? linear(x) : quartic(x);
            }
            return static_cast<float>(g);
        };
        expectScaled(r.out, ref.out, 0, n, gain);
        EXPECT_EQ(r.p.usedLen, end);
    }
}

// Reverse is held back in two places, and both are tested. The unit must ignore a flag set by hand
// in modes 1 to 3, and setRenderTarget must not pass the parameter on for them.
TEST(IRRenderUnit, ReverseOnlyInModeZero) {
    const float rate = 48000.0f;
    const int n = 6000;
    const Signal ir = decayingNoise(n, rate, 29);
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        RenderParams p = makeParams(engineDefaults(), rate, rate, n, mode);
        const Result forward = render(ir, p);
        // The first render worked on a copy, so p still has its original usedLen and the flag is
        // the one difference between the two runs.
        p.reverse = true;
        const Result r = render(ir, p);
        if (mode == 0) {
            const int used = r.p.usedLen;
            ASSERT_EQ(used, n);
            // The mirror spans the used part. Turning the whole buffer instead would put any
            // unused silence in front.
            for (int i = 0; i < used; ++i)
                ASSERT_EQ(r.out[i], forward.out[used - 1 - i]) << i;
        } else {
            EXPECT_EQ(r.out, forward.out);
        }
    }
    // The engine's parameter reaches the render only for mode 0.
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::IRReverse)] = 1.0f;
    EXPECT_TRUE(makeParams(params, rate, rate, n, 0).reverse);
    for (int mode = 1; mode < 4; ++mode)
        EXPECT_FALSE(makeParams(params, rate, rate, n, mode).reverse);
}

// Every parameter set here would change an ordinary render in at least one mode, yet the result
// must equal the plain mode 3 output bit for bit. A main time below 0.5 adds no room, so both
// outputs have the same size and can be compared whole.
TEST(IRRenderUnit, AnImportIsRenderedPlain) {
    const float rate = 48000.0f;
    const int n = 12000;
    const Signal ir = decayingNoise(n, rate, 31);
    const Result ref = reference(ir, rate);
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::IRMainTime)] = 0.25f;
    params[toIndex(ParamId::ERTailBal)] = 1.0f;
    params[toIndex(ParamId::Length)] = 0.5f;
    params[toIndex(ParamId::IRSize)] = 0.2f;
    params[toIndex(ParamId::IRSpread)] = 0.2f;
    params[toIndex(ParamId::IRLoTime)] = 1.0f;
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        RenderParams p = makeParams(params, rate, rate, n, mode, true);
        // Removal of the direct sound is requested as well and must be ignored for an import.
        p.keepDirect = false;
        p.directEnd = 1000;
        const Result r = render(ir, p);
        EXPECT_EQ(r.out, ref.out);
        EXPECT_EQ(r.p.usedLen, n);
    }
}

// Two tones far apart stand for the low and the high band. Moving one control has to change its
// own tone clearly and leave the other where it was.
TEST(IRRenderUnit, BandShapingChangesOnlyItsBand) {
    const float rate = 48000.0f;
    const int n = 48000;
    const double low = 100.0, high = 12000.0;
    Signal ir(n);
    for (int i = 0; i < n; ++i)
        ir[i] = static_cast<float>(0.3 * std::sin(2 * kPi * low * i / rate) +
                                   0.3 * std::sin(2 * kPi * high * i / rate));
    auto bandLevel = [&](const Signal& x, double f) {
        // Correlation with the band's sine and cosine over the middle of the signal.
        double re = 0.0, im = 0.0;
        // The window is 24000 samples, which holds 50 whole periods of the low tone and 6000 of
        // the high one. Over whole periods the tones do not leak into each other's correlation.
        // The sum is not scaled to an absolute level because only differences between two renders
        // are used.
        for (int i = n / 4; i < 3 * n / 4; ++i) {
            re += x[i] * std::cos(2 * kPi * f * i / rate);
            im += x[i] * std::sin(2 * kPi * f * i / rate);
        }
        return 20.0 * std::log10(std::hypot(re, im));
    };
    const Result flat = render(ir, makeParams(engineDefaults(), rate, rate, n, 0));
    struct Case {
        const char* name;
        ParamId id;
        float value;
        double lowChange, highChange; // dB, sign only
    };
    const Case cases[] = {{"low cut", ParamId::IRLoTime, 0.0f, -1, 0},
                          {"low boost", ParamId::IRLoTime, 1.0f, 1, 0},
                          {"high cut", ParamId::IRHiTime, 0.0f, 0, -1},
                          {"high boost", ParamId::IRHiTime, 1.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> params = engineDefaults();
        params[toIndex(c.id)] = c.value;
        const Result r = render(ir, makeParams(params, rate, rate, n, 0));
        const double dLow = bandLevel(r.out, low) - bandLevel(flat.out, low);
        const double dHigh = bandLevel(r.out, high) - bandLevel(flat.out, high);
        // Multiplying by the sign turns a cut into a positive number, so one comparison demands at
        // least 3 dB in the right direction. A 0 marks the band that has to stay within 0.5 dB.
        for (auto [change, expected] : {std::pair{dLow, c.lowChange}, std::pair{dHigh, c.highChange}}) {
            if (expected == 0)
                EXPECT_NEAR(change, 0.0, 0.5);
            else
                EXPECT_GT(change * expected, 3.0);
        }
        // Mode 3 is not shaped.
        const Result unshaped = render(ir, makeParams(params, rate, rate, n, 3));
        EXPECT_EQ(unshaped.out, reference(ir, rate).out);
    }
}

// Each case makes prepare refuse its input. Render must still be callable afterwards: it clears
// the whole output and reports a used length of 0.
TEST(IRRenderUnit, NothingToRenderGivesSilence) {
    const Signal ir(1000, 0.5f);
    struct Case {
        const char* name;
        const float* channel;
        int length;
        float irRate, engineRate;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For the last case the work buffer, 2 x length + 4096 + 16 samples, would exceed INT_MAX, so
    // it has to be refused before anything is allocated.
    const Case cases[] = {
        {"no channel", nullptr, 1000, 48000, 48000},
        {"no samples", ir.data(), 0, 48000, 48000},
        {"negative length", ir.data(), -5, 48000, 48000},
        {"rate 0", ir.data(), 1000, 0, 48000},
        {"negative rate", ir.data(), 1000, -48000, 48000},
        {"engine rate NaN", ir.data(), 1000, 48000, nan},
        {"too long for the work buffer", ir.data(), INT_MAX / 2, 48000, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IRRenderUnit unit;
        RenderParams p;
        p.irRate = c.irRate;
        p.engineRate = c.engineRate;
        p.length = c.length;
        EXPECT_FALSE(unit.prepare(c.channel, p));
        EXPECT_EQ(unit.total(), 0);
        EXPECT_EQ(unit.work(), nullptr);
        // Filled with 1 so that samples left unwritten are told apart from silence.
        Signal out(500, 1.0f);
        // The target is made valid again, so the silence has to come from the refused prepare and
        // not from a bad engine rate.
        p.engineRate = 48000.0f;
        p.renderLen = 500;
        p.usedLen = 500;
        unit.render(out.data(), p);
        EXPECT_EQ(out, Signal(500, 0.0f));
        EXPECT_EQ(p.usedLen, 0);
        EXPECT_EQ(unit.outLen(), 0);
    }
}

// The buffer holds 2 x 3000 + 4096 + 16 = 10112 samples. Preparing another channel of the same
// length must reuse it, which the unchanged address shows, and must leave no trace of the earlier
// channel in the output.
TEST(IRRenderUnit, WorkBufferIsKeptWhileItsSizeStays) {
    const Signal a = decayingNoise(3000, 48000, 1), b = decayingNoise(3000, 48000, 2);
    IRRenderUnit unit;
    RenderParams p = makeParams(engineDefaults(), 48000, 48000, 3000, 0);
    ASSERT_TRUE(unit.prepare(a.data(), p));
    EXPECT_EQ(unit.total(), 2 * 3000 + 4096 + 16);
    const float* work = unit.work();
    ASSERT_TRUE(unit.prepare(b.data(), p));
    EXPECT_EQ(unit.work(), work);
    // A second render of the same input gives the same output (nothing carries over).
    Signal first(p.renderLen), second(p.renderLen);
    unit.render(first.data(), p);
    // Channel a goes through the unit again so that leftovers from it would show up in the second
    // render of b.
    ASSERT_TRUE(unit.prepare(a.data(), p));
    ASSERT_TRUE(unit.prepare(b.data(), p));
    // Rendering may have changed p, so the second run starts from freshly built parameters.
    RenderParams q = makeParams(engineDefaults(), 48000, 48000, 3000, 0);
    unit.render(second.data(), q);
    EXPECT_EQ(first, second);

    // Another length takes another buffer; a refused prepare leaves the unit empty.
    RenderParams shorter = makeParams(engineDefaults(), 48000, 48000, 1000, 0);
    ASSERT_TRUE(unit.prepare(a.data(), shorter));
    EXPECT_EQ(unit.total(), 2 * 1000 + 4096 + 16);
    // The unit holds a buffer at this point, so the zero total afterwards shows that a refused
    // prepare gives up the earlier state.
    shorter.length = 0;
    EXPECT_FALSE(unit.prepare(a.data(), shorter));
    EXPECT_EQ(unit.total(), 0);
}

// 3e38 is close to the largest float, so multiplying it by as little as 1.2 gives infinity, and
// 1e-30 makes the rate ratio enormous. Lengths and positions derived from such rates have to be
// limited before they become integers. Length, attack and decay are switched on so that their
// index arithmetic runs on these values too.
TEST(IRRenderUnit, ExtremeRatesStayDefined) {
    const Signal ir = pulses(2000, {100, 1000});
    struct Case {
        const char* name;
        float irRate, engineRate;
    };
    const Case cases[] = {{"engine at 1 Hz", 48000.0f, 1.0f},
                          {"huge engine rate", 48000.0f, 3e38f},
                          {"tiny model rate", 1e-30f, 48000.0f},
                          {"huge model rate", 3e38f, 48000.0f}};
    for (const Case& c : cases)
        for (int mode = 0; mode < 4; ++mode)
            for (float mainTime : {0.0f, 0.5f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << c.name << " mode " << mode << " main time " << mainTime);
                std::vector<float> params = engineDefaults();
                params[toIndex(ParamId::IRMainTime)] = mainTime;
                params[toIndex(ParamId::Length)] = 0.5f;
                params[toIndex(ParamId::AttackTime)] = 0.5f;
                params[toIndex(ParamId::DecayTime)] = 0.5f;
                RenderParams p = makeParams(params, c.irRate, c.engineRate, 2000, mode);
                p.renderLen = p.usedLen = 1000; // the output buffer, whatever the rates ask for
                p.keepDirect = false;
                const Result r = render(ir, p);
                for (float v : r.out)
                    ASSERT_TRUE(std::isfinite(v));
                EXPECT_LE(r.p.usedLen, 1000);
            }
}

// renderChannels must give the same samples and lengths as a unit working alone, whatever the
// channel count. Main time 0.3 shortens the tail, so the splicing is part of the comparison.
TEST(RenderChannels, MatchesRenderingEachChannelInTurn) {
    const float irRate = 44100.0f, rate = 48000.0f;
    const int n = 20000;
    std::vector<Signal> irs;
    for (unsigned k = 0; k < 4; ++k)
        irs.push_back(decayingNoise(n, irRate, 40 + k));
    std::vector<float> params = engineDefaults();
    params[toIndex(ParamId::IRMainTime)] = 0.3f;
    for (int count : {1, 2, 4}) {
        SCOPED_TRACE(count);
        IRRenderUnit units[4];
        RenderParams p[4];
        std::vector<Signal> outs;
        const float* channels[4];
        float* outPointers[4];
        for (int k = 0; k < count; ++k) {
            p[k] = makeParams(params, irRate, rate, n, 0);
            outs.emplace_back(p[k].renderLen, 1.0f);
            channels[k] = irs[k].data();
        }
        // Taken in a loop of its own because outs may move its elements while it grows.
        for (int k = 0; k < count; ++k)
            outPointers[k] = outs[k].data();
        EXPECT_TRUE(renderChannels(units, channels, outPointers, p, count));
        for (int k = 0; k < count; ++k) {
            const Result alone = render(irs[k], makeParams(params, irRate, rate, n, 0));
            EXPECT_EQ(outs[k], alone.out) << "channel " << k;
            EXPECT_EQ(p[k].usedLen, alone.p.usedLen);
            EXPECT_EQ(units[k].outLen(), alone.outLen);
        }
    }

    // One channel that cannot be prepared fails the whole call and is silent.
    IRRenderUnit units[2];
    RenderParams p[2] = {makeParams(params, irRate, rate, n, 0), makeParams(params, irRate, rate, n, 0)};
    // Cleared after makeParams, so renderLen is still that of a full channel and the whole of b
    // has to be silenced.
    p[1].length = 0;
    Signal a(p[0].renderLen), b(p[1].renderLen, 1.0f);
    const float* channels[2] = {irs[0].data(), irs[1].data()};
    float* outPointers[2] = {a.data(), b.data()};
    EXPECT_FALSE(renderChannels(units, channels, outPointers, p, 2));
    EXPECT_EQ(b, Signal(b.size(), 0.0f));
    EXPECT_EQ(p[1].usedLen, 0);
    // A call with no channels also counts as a failure.
    EXPECT_FALSE(renderChannels(units, channels, outPointers, p, 0));
}

// Untrusted combinations: every render stays inside its buffers and gives finite samples.
TEST(IRRenderUnit, StaysInsideItsBuffersForAnyParameters) {
    // The seed is fixed, so a trial number from a failure can be run again. Adding or removing a
    // draw inside the loop changes all later trials.
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> unit01(0.0f, 1.0f);
    const float rates[] = {8000, 22050, 44100, 48000, 96000, 192000};
    const int lengths[] = {1, 2, 7, 100, 1500, 20000};
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<float> params(kNumHostParams);
        for (float& v : params)
            v = unit01(gen);
        // Bias towards the edges, where the lengths collide.
        for (int id : {26, 27, 33, 42, 38, 40, 44})
            if (unit01(gen) < 0.3f)
                params[id] = unit01(gen) < 0.5f ? 0.0f : 1.0f;
        const float irRate = rates[gen() % 6], engineRate = rates[gen() % 6];
        const int n = lengths[gen() % 6];
        const int mode = static_cast<int>(gen() % 4);
        Signal ir(n);
        std::normal_distribution<float> noise(0.0f, 0.3f);
        for (int i = 0; i < n; ++i)
            ir[i] = noise(gen) * std::exp(-5.0f * i / n);
        RenderParams p =
            makeParams(params, irRate, engineRate, n, mode, gen() % 5 == 0, static_cast<int>(gen() % 5000));
        p.keepDirect = gen() % 2 == 0;
        // Ranges from -100 to 2899, which includes negative ends and ends beyond the shorter
        // outputs.
        p.directEnd = static_cast<int>(gen() % 3000) - 100;
        // The + 1 lets the draw reach both 0 and the full length, and keeps the divisor from being
        // 0 when renderLen is 0.
        if (gen() % 4 == 0)
            p.renderLen = static_cast<int>(gen() % (p.renderLen + 1)); // a shorter output buffer
        // The largest int shows up sums such as crossover plus fade length that would overflow if
        // the crossover were not limited first.
        if (gen() % 8 == 0)
            p.crossover = INT_MAX;
        // Brings usedLen back in line with a shortened renderLen; setRenderTarget also hands the
        // two over as equal.
        p.usedLen = p.renderLen;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " mode " << mode << " n " << n << " rates "
                                        << irRate << " -> " << engineRate);
        // The helper's guard zone checks for writes just past the output, and the bounds below
        // cover the reported lengths.
        const Result r = render(ir, p);
        EXPECT_GE(r.p.usedLen, 0);
        EXPECT_LE(r.p.usedLen, r.p.renderLen);
        EXPECT_LE(r.outLen, r.p.renderLen);
        for (float v : r.out)
            ASSERT_TRUE(std::isfinite(v));
        // Stops at the first bad trial, as later ones would mostly repeat the same failure.
        if (HasFailure())
            return;
    }
}

} // namespace
