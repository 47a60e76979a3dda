#include "IRRenderMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(SmoothFade, FollowsSmoothstepOfSineSquared) {
    EXPECT_EQ(smoothFade(-0.5f), 0.0f);
    EXPECT_EQ(smoothFade(1.5f), 1.0f);
    for (int i = 0; i <= 100; ++i) {
        const double x = i / 100.0;
        const double s = std::sin(kPi * x / 2.0);
        const double u = s * s;
        EXPECT_NEAR(smoothFade(static_cast<float>(x)), u * u * (3.0 - 2.0 * u), 2e-5) << "x = " << x;
    }
    EXPECT_NEAR(smoothFade(0.5f), 0.5f, 1e-5f);
}

TEST(SlopeCurve, BlendsBetweenItsThreeShapes) {
    struct Case {
        const char* name;
        float slope;
        double (*expected)(double);
    };
    const Case cases[] = {
        {"slope -1 is x^4", -1.0f, [](double x) { return x * x * x * x; }},
        {"below -1 is limited", -3.0f, [](double x) { return x * x * x * x; }},
        {"slope -0.85", -0.85f, [](double x) { return 0.15 * x + 0.85 * x * x * x * x; }},
        {"slope 0 is linear", 0.0f, [](double x) { return x; }},
        {"slope 0.5", 0.5f, [](double x) { return 0.5 * x + 0.5 * (1.0 - std::pow(1.0 - x, 4.0)); }},
        {"slope 1 is 1 - (1 - x)^4", 1.0f, [](double x) { return 1.0 - std::pow(1.0 - x, 4.0); }},
        {"above 1 is limited", 2.0f, [](double x) { return 1.0 - std::pow(1.0 - x, 4.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slopeCurve(-0.1f, c.slope), 0.0f);
        EXPECT_EQ(slopeCurve(1.1f, c.slope), 1.0f);
        for (int i = 0; i <= 20; ++i) {
            const double x = i / 20.0;
            EXPECT_NEAR(slopeCurve(static_cast<float>(x), c.slope), c.expected(x), 1e-6) << "x = " << x;
        }
    }
}

TEST(Interpolate6, FollowsSmoothSignalsContinuously) {
    // Constant and ramp are reproduced; the interpolator is continuous from one interval to the
    // next; a slow sine is followed closely. (Towards the band edge it droops: the render
    // filter's emphasis makes up for that, which the render tests check.)
    const float dc[8] = {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
    std::vector<float> ramp(16), slow(64);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    for (size_t i = 0; i < slow.size(); ++i)
        slow[i] = static_cast<float>(std::sin(2.0 * kPi * 0.02 * i + 0.3));
    for (int k = 0; k <= 8; ++k) {
        const float frac = k / 8.0f;
        EXPECT_NEAR(interpolate6(dc, 3, frac), 0.7f, 2e-5f);
        EXPECT_NEAR(interpolate6(ramp.data(), 6, frac), 6.0f + frac, 2e-3f);
        for (int i = 10; i < 50; ++i)
            EXPECT_NEAR(interpolate6(slow.data(), i, frac), std::sin(2.0 * kPi * 0.02 * (i + frac) + 0.3),
                        0.01);
    }
    for (int i = 10; i < 50; ++i)
        EXPECT_NEAR(interpolate6(slow.data(), i, 1.0f), interpolate6(slow.data(), i + 1, 0.0f), 1e-5f);
}

// interpolateRun against the loop it replaces: one position and one interpolate6 at a time.
long long readOneByOne(const float* y, float* out, long long idx, long long end, double& pos, double step,
                       double endPos) {
    for (; idx < end && pos < endPos; ++idx, pos += step) {
        const int i = static_cast<int>(pos);
        out[idx] = interpolate6(y, i, static_cast<float>(pos - i));
    }
    return idx;
}

TEST(InterpolateRun, IsBitIdenticalToOneReadAtATime) {
    // The buffer ends at the last tap of the last position below endPos, so a read past a window
    // leaves the allocation (the sanitizer build reports it).
    constexpr int kSize = 4096;
    constexpr double endPos = kSize - 3;
    std::mt19937 gen(16);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> y(kSize);
    for (float& v : y)
        v = noise(gen) * std::pow(10.0f, -unit(gen) * 30.0f);

    // The render's steps (2 x model rate / engine rate, divided by size and spread factors) and odd ones.
    const double steps[] = {0.5,   0.9187, 1.0,          1.0884, 2.0,       2.1768,
                            4.354, 0.0,    0.3333333333, 1.8375, 2.9999999, 7.77};
    const int lengths[] = {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 100, 1003};
    struct Start {
        const char* name;
        double (*at)(double step, int length);
    };
    const Start starts[] = {
        {"first readable position", [](double, int) { return 2.0; }},
        {"after the lead", [](double, int) { return 16.37; }},
        {"whole position", [](double, int) { return 1000.0; }},
        {"stops at the end half-way",
         [](double step, int length) { return std::max(endPos - step * (length / 2) - 0.25, 2.0); }},
        {"one short of the end", [](double step, int) { return std::max(endPos - step - 1e-9, 2.0); }},
    };
    constexpr int kOffset = 3; // outputs start off the vector alignment
    for (double step : steps)
        for (int length : lengths)
            for (const Start& start : starts)
                for (bool wide : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "step " << step << ", " << length << " reads, "
                                                    << start.name << (wide ? ", wide" : ", narrow"));
                    const double from = start.at(step, length);
                    std::vector<float> expected(length + 2 * kOffset, -7.0f), got(expected);
                    double expectedPos = from, gotPos = from;
                    const long long expectedIdx = readOneByOne(y.data(), expected.data(), kOffset,
                                                               kOffset + length, expectedPos, step, endPos);
                    const long long gotIdx = interpolateRun(y.data(), got.data(), kOffset, kOffset + length,
                                                            gotPos, step, endPos, wide);
                    ASSERT_EQ(gotIdx, expectedIdx);
                    ASSERT_EQ(std::memcmp(&gotPos, &expectedPos, sizeof gotPos), 0);
                    // Every value read, and nothing outside the run written.
                    for (size_t k = 0; k < got.size(); ++k)
                        ASSERT_EQ(std::memcmp(&got[k], &expected[k], sizeof(float)), 0)
                            << "output " << k << ": " << got[k] << " instead of " << expected[k];
                }
}

} // namespace
