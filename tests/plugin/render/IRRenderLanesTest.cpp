// The lane-parallel forms of the render's filter passes and interpolator against the
// one-channel forms they replace: the results must be the same bit for bit.
#include "IRRenderLanes.h"
#include "IRRenderMath.h"
#include "IRRenderUnit.h"
#include "OnePoleSection.h"
#include "OversampleFilter.h"
#include "ParamTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Signal = std::vector<float>;

// Compares bytes, not values: == would accept 0.0 against -0.0 and reject two identical NaNs.
bool sameBits(const float* a, const float* b, int n) {
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0;
}

// A random response: noise of random level (down to the subnormal range) with a random decay.
Signal randomResponse(std::mt19937& gen, int n) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    // Between 1 and 1e-40; the lower end is below the smallest normal float, about 1.2e-38.
    const float level = std::pow(10.0f, -unit(gen) * 40.0f);
    // The envelope ends between exp(-1) and exp(-11), so quiet tails occur within a response as
    // well.
    const float decay = 1.0f + unit(gen) * 10.0f;
    Signal x(n);
    for (int i = 0; i < n; ++i)
        x[i] = noise(gen) * level * std::exp(-decay * i / n);
    return x;
}

// Random render parameters for one channel: rates, band shaping, size and target mode differ
// from channel to channel, so every lane runs its own coefficients.
RenderParams randomParams(std::mt19937& gen, int n, bool shaping) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f};
    // Everything starts from the defaults, and only the six parameters listed below are drawn at
    // random.
    const auto defaults = hostParamDefaults();
    std::vector<float> params(defaults.begin(), defaults.end());
    for (ParamId id : {ParamId::IRLoTime, ParamId::IRHiTime, ParamId::IRLoFreq, ParamId::IRHiFreq,
                       ParamId::IRSize, ParamId::IRMainTime})
        params[toIndex(id)] = unit(gen);
    RenderParams p;
    p.irRate = rates[gen() % 4];
    p.length = n;
    // Drawn independently of the response's own rate, so both raising and lowering the rate occur,
    // as well as equal rates.
    const float engineRate = rates[gen() % 4];
    // The target length depends on both rates and the main time, so it is worked out before the
    // target is set.
    const int len = renderLength(n, p.irRate, engineRate, params[toIndex(ParamId::IRMainTime)]);
    // The shaping flag is passed on here as 0 with band shaping and 1 without it.
    setRenderTarget(p, params.data(), engineRate, len, false, shaping ? 0 : 1, 0);
    return p;
}

// Prepares the same channels once as a group and once one by one. Odd counts, unequal lengths and
// mixed shaping are included because the result must not depend on which channels can run side by
// side.
TEST(RenderLanes, PrepareIsBitIdenticalToOneChannelAtATime) {
    std::mt19937 gen(11);
    struct Case {
        const char* name;
        int count;
        bool mixedLengths;
        bool mixedShaping;
    };
    const Case cases[] = {
        {"stereo pair", 2, false, false},        {"true-stereo set", 4, false, false},
        {"three channels", 3, false, false},     {"five channels", 5, false, false},
        {"lengths differ", 4, true, false},      {"shaping in some channels", 4, false, true},
    };
    for (const Case& c : cases)
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(testing::Message() << c.name << ", trial " << trial);
            // Even trials shape the bands and odd ones do not, unless the case draws it for each
            // channel.
            const bool shaping = trial % 2 == 0;
            const int n = 1 + static_cast<int>(gen() % 3000);
            std::vector<Signal> inputs;
            std::vector<RenderParams> params;
            std::vector<const float*> channels;
            for (int k = 0; k < c.count; ++k) {
                // Only the odd channels get a length of their own; the even ones keep n, so equal
                // and unequal lengths meet in one group.
                const int length = c.mixedLengths && k % 2 == 1 ? 1 + static_cast<int>(gen() % 3000) : n;
                inputs.push_back(randomResponse(gen, length));
                params.push_back(randomParams(gen, length, c.mixedShaping ? gen() % 2 == 0 : shaping));
            }
            for (const Signal& x : inputs)
                channels.push_back(x.data());
            // The choice of registers may change the speed but not a single bit.
            for (bool wide : {false, true}) {
                SCOPED_TRACE(wide ? "wide registers" : "baseline registers");
                std::vector<IRRenderUnit> grouped(c.count);
                ASSERT_TRUE(prepareChannels(grouped.data(), channels.data(), params.data(), c.count, wide));
                for (int k = 0; k < c.count; ++k) {
                    IRRenderUnit alone;
                    ASSERT_TRUE(alone.prepare(channels[k], params[k]));
                    // Must stop the test on a mismatch, because the comparison below reads
                    // alone.total() samples from both buffers.
                    ASSERT_EQ(grouped[k].total(), alone.total());
                    EXPECT_TRUE(sameBits(grouped[k].work(), alone.work(), alone.total())) << "channel " << k;
                }
            }
        }
}

// One channel's two passes with the scalar filter and sections: forward over lead silent steps,
// the input zero-stuffed by factor, silence to total; backward from rest down to index 1.
Signal scalarPasses(const Signal& input, const LaneLayout& s, double cutoff, float wLow, float wHigh,
                    float lowGain, float highGain) {
    // The reference result, computed one step at a time. Filter and sections carry state from step
    // to step, so the order of the calls is part of the result.
    OversampleFilter filter;
    filter.design(cutoff);
    OnePoleSection low, high;
    low.designLowpass(wLow);
    high.designHighpass(wHigh);
    // Adds the weighted low and high bands to the signal itself. Without shaping the sections are
    // not run at all, so no rounding creeps in.
    auto shaped = [&](float y) { return s.shaping ? y + low.lowpass(y) * lowGain + high.highpass(y) * highGain : y; };
    Signal w(static_cast<size_t>(s.total));
    for (int j = 0; j < s.total; ++j) {
        const int k = j - s.lead;
        // Picks the steps that carry input. With lead 16 and factor 2, step 20 has k = 4 and takes
        // input[2], while step 21 gets zero, as do all steps after the n samples.
        const bool sample = k >= 0 && k % s.factor == 0 && k / s.factor < s.n;
        w[j] = shaped(static_cast<float>(filter.step(sample ? input[k / s.factor] : 0.0f)));
    }
    // The backward pass starts from rest; state left over from the forward pass would leak into
    // the end of the signal.
    filter.reset();
    low.clear();
    high.clear();
    // Works in place from the end and stops at 1, so w[0] keeps its forward value and a total of 1
    // has no backward pass. The gain is applied in double, before the conversion to float, and
    // moving it would change the last bits.
    for (int j = s.total - 1; j >= 1; --j)
        w[j] = shaped(static_cast<float>(filter.step(w[j]) * s.backGain));
    return w;
}

// The lanes' loop runs in chunks with a three-step skew between its stages: lengths from a single
// step to a few chunks, on both sides of every chunk edge, against the scalar passes.
TEST(RenderLanes, ShortLayoutsAndChunkEdgesMatchTheScalarPasses) {
    std::mt19937 gen(13);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    int compared = 0;
    for (int total : {1, 2, 3, 4, 5, 63, 64, 65, 66, 67, 125, 127, 128, 131, 190, 191, 192, 193, 256, 261, 700})
        for (int count : {2, 4})
            for (bool shaping : {false, true})
                for (bool wide : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "total " << total << ", " << count << " channels"
                                                    << (shaping ? ", shaping" : "") << (wide ? ", wide" : ""));
                    LaneLayout layout;
                    // Short totals take a third as lead, so 5 gives a lead of 1 and leaves room
                    // for at most two samples.
                    layout.lead = total > 40 ? 16 : total / 3;
                    layout.factor = 2;
                    // Dropping up to two samples leaves silence of varying length at the end, and
                    // very short totals may have no input at all.
                    layout.n = std::max(0, (total - layout.lead) / 2 - static_cast<int>(gen() % 3));
                    layout.total = total;
                    layout.shaping = shaping;
                    layout.backGain = 2.0;
                    std::vector<Signal> inputs, work;
                    LaneChannel lanes[4];
                    std::vector<Signal> expected;
                    for (int k = 0; k < count; ++k) {
                        // Holds at least one element, so the input pointer is valid even when n is
                        // 0.
                        inputs.emplace_back(std::max(layout.n, 1));
                        for (float& v : inputs.back())
                            v = noise(gen);
                        // Filled with 7 so that a step the lanes fail to write shows up as a
                        // difference.
                        work.emplace_back(static_cast<size_t>(total), 7.0f);
                        // Each channel gets its own cutoff, frequencies and gains, so mixed-up
                        // lanes cannot go unnoticed.
                        const double cutoff = 0.3 + 0.1 * k;
                        const float wLow = 0.01f + 0.02f * k, wHigh = 0.2f + 0.1f * k;
                        const float lowGain = 0.5f - 0.2f * k, highGain = -0.3f + 0.25f * k;
                        OversampleFilter filter;
                        filter.design(cutoff);
                        OnePoleSection low, high;
                        low.designLowpass(wLow);
                        high.designHighpass(wHigh);
                        LaneChannel& lane = lanes[k];
                        // Stays valid while inputs grows, since moving a vector keeps its heap
                        // block.
                        lane.input = inputs.back().data();
                        setLaneCoefficients(lane, filter, low, high, lowGain, highGain);
                        expected.push_back(scalarPasses(inputs.back(), layout, cutoff, wLow, wHigh, lowGain, highGain));
                    }
                    for (int k = 0; k < count; ++k)
                        lanes[k].work = work[k].data();
                    ASSERT_TRUE(runLanePasses(lanes, count, layout, wide));
                    for (int k = 0; k < count; ++k)
                        EXPECT_TRUE(sameBits(work[k].data(), expected[k].data(), total)) << "channel " << k;
                    ++compared;
                }
    // 21 totals times two counts, two shaping settings and two register widths: 168 runs, none
    // skipped.
    EXPECT_EQ(compared, 21 * 8);
}

// Four reads at unrelated positions in one call must equal four single reads, whatever their order
// or overlap.
TEST(RenderLanes, InterpolationIsBitIdenticalToOneReadAtATime) {
    std::mt19937 gen(12);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Signal y(4096);
    for (float& v : y)
        v = noise(gen) * std::pow(10.0f, -unit(gen) * 30.0f);
    for (int trial = 0; trial < 20000; ++trial) {
        int index[4];
        float frac[4], out[4];
        for (int k = 0; k < 4; ++k) {
            // Runs from 2 to 4091, which leaves two samples before and four after the index for
            // the six-sample read.
            index[k] = 2 + static_cast<int>(gen() % (y.size() - 6));
            // Every seventh trial uses 0, 1/3, 2/3 and 1, as the random draw never reaches 1 and
            // hardly ever gives exactly 0.
            frac[k] = trial % 7 == 0 ? static_cast<float>(k) / 3.0f : unit(gen);
        }
        interpolate6x4(y.data(), index, frac, out);
        for (int k = 0; k < 4; ++k) {
            const float expected = interpolate6(y.data(), index[k], frac[k]);
            ASSERT_TRUE(sameBits(&out[k], &expected, 1)) << "trial " << trial << " read " << k;
        }
    }
}

} // namespace
