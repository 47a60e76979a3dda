// The lane-parallel forms of the render's filter passes and interpolator against the
// one-channel forms they replace: the results must be the same bit for bit.
#include "IRRenderMath.h"
#include "IRRenderUnit.h"
#include "ParamTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Signal = std::vector<float>;

bool sameBits(const float* a, const float* b, int n) {
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0;
}

// A random response: noise of random level (down to the subnormal range) with a random decay.
Signal randomResponse(std::mt19937& gen, int n) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const float level = std::pow(10.0f, -unit(gen) * 40.0f);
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
    const auto defaults = hostParamDefaults();
    std::vector<float> params(defaults.begin(), defaults.end());
    for (ParamId id : {ParamId::IRLoTime, ParamId::IRHiTime, ParamId::IRLoFreq, ParamId::IRHiFreq,
                       ParamId::IRSize, ParamId::IRMainTime})
        params[toIndex(id)] = unit(gen);
    RenderParams p;
    p.irRate = rates[gen() % 4];
    p.length = n;
    const float engineRate = rates[gen() % 4];
    const int len = renderLength(n, p.irRate, engineRate, params[toIndex(ParamId::IRMainTime)]);
    setRenderTarget(p, params.data(), engineRate, len, false, shaping ? 0 : 1, 0);
    return p;
}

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
            const bool shaping = trial % 2 == 0;
            const int n = 1 + static_cast<int>(gen() % 3000);
            std::vector<Signal> inputs;
            std::vector<RenderParams> params;
            std::vector<const float*> channels;
            for (int k = 0; k < c.count; ++k) {
                const int length = c.mixedLengths && k % 2 == 1 ? 1 + static_cast<int>(gen() % 3000) : n;
                inputs.push_back(randomResponse(gen, length));
                params.push_back(randomParams(gen, length, c.mixedShaping ? gen() % 2 == 0 : shaping));
            }
            for (const Signal& x : inputs)
                channels.push_back(x.data());
            for (bool wide : {false, true}) {
                SCOPED_TRACE(wide ? "wide registers" : "baseline registers");
                std::vector<IRRenderUnit> grouped(c.count);
                ASSERT_TRUE(prepareChannels(grouped.data(), channels.data(), params.data(), c.count, wide));
                for (int k = 0; k < c.count; ++k) {
                    IRRenderUnit alone;
                    ASSERT_TRUE(alone.prepare(channels[k], params[k]));
                    ASSERT_EQ(grouped[k].total(), alone.total());
                    EXPECT_TRUE(sameBits(grouped[k].work(), alone.work(), alone.total())) << "channel " << k;
                }
            }
        }
}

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
            index[k] = 2 + static_cast<int>(gen() % (y.size() - 6));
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
