// The sections against their analytic responses, measured from impulse responses in double
// precision; the ramps, followers, crossfade law and width matrices.
#include "OnePoleSection.h"
#include "PeakFollower.h"
#include "PeakSection.h"
#include "Ramp.h"
#include "ShelfSection.h"
#include "StereoWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// |H(f)| of a section, from its impulse response (long enough for every design here to decay).
double magnitudeAt(const std::function<float(float)>& section, double f, double rate, int length = 1 << 16) {
    // Sends a unit impulse followed by zeros and sums the output against a complex exponential,
    // which is the Fourier transform at one frequency. The section must be cleared beforehand,
    // since leftover state would add to the response, and it is left with state afterwards, so
    // callers clear it between measurements.
    std::complex<double> sum = 0.0;
    for (int n = 0; n < length; ++n) {
        // The section is called exactly once per sample, in order. At 0 Hz the sum is simply the
        // sum of the impulse response; at half the rate its signs alternate.
        const double h = section(n == 0 ? 1.0f : 0.0f);
        sum += h * std::exp(std::complex<double>(0.0, -2.0 * kPi * f / rate * n));
    }
    return std::abs(sum);
}

// For amplitudes, so a factor of 2 is about 6.02 dB. A magnitude of 0 gives minus infinity, which
// is why responses expected to vanish are compared as plain numbers.
double dB(double x) {
    return 20.0 * std::log10(x);
}

struct CornerCase {
    const char* name;
    double corner;
    double rate;
};

// The 40 Hz row gives a normalised corner of about 0.000417, just above the lower limit of 0.0004,
// so it still tests the design and not the limit.
const CornerCase kCorners[] = {
    {"720HzAt44k1", 720.0, 44100.0},     {"5600HzAt48k", 5600.0, 48000.0}, {"40HzAt192k", 40.0, 192000.0},
    {"12000HzAt44k1", 12000.0, 44100.0}, {"100HzAt96k", 100.0, 96000.0},
};

class OnePoleCorner : public ::testing::TestWithParam<CornerCase> {};

TEST_P(OnePoleCorner, LowpassAndHighpassAreThreeDecibelsDownAtTheCorner) {
    const CornerCase& c = GetParam();
    // Designs take the corner as a fraction of Nyquist: 720 Hz at 44.1 kHz is 1440 / 44100, about
    // 0.0327.
    const float w = static_cast<float>(2.0 * c.corner / c.rate);
    OnePoleSection lp, hp;
    lp.designLowpass(w);
    hp.designHighpass(w);
    // -3.0103 dB is half the power, 10 log10(0.5). A new section needs no clear before its first
    // measurement.
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return lp.lowpass(x); }, c.corner, c.rate)), -3.0103, 0.01);
    lp.clear();
    EXPECT_NEAR(magnitudeAt([&](float x) { return lp.lowpass(x); }, 0.0, c.rate), 1.0, 1e-3);
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return hp.highpass(x); }, c.corner, c.rate)), -3.0103, 0.01);
    hp.clear();
    EXPECT_NEAR(magnitudeAt([&](float x) { return hp.highpass(x); }, c.rate / 2, c.rate), 1.0, 1e-3);
    hp.clear();
    // Compared as a magnitude, because in decibels the ideal value would be minus infinity.
    EXPECT_NEAR(magnitudeAt([&](float x) { return hp.highpass(x); }, 0.0, c.rate), 0.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Corners, OnePoleCorner, ::testing::ValuesIn(kCorners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnePoleSection, CornerBelowTheLowestIsLimited) {
    // 20 Hz at 192 kHz is below the lowest normalised corner (0.0004, 38.4 Hz there).
    OnePoleSection a, b;
    // The argument is about 0.000208, so the limit takes effect and both designs start from the
    // same corner. Hence the exact comparison.
    a.designLowpass(2.0f * 20.0f / 192000.0f);
    b.designLowpass(0.0004f);
    EXPECT_EQ(a.a, b.a);
}

TEST(OnePoleSection, CornerAboveNyquistIsLimited) {
    // 30 kHz at 44.1 kHz designs at 0.999 of Nyquist, like 22028 Hz.
    OnePoleSection a, b;
    // The argument is about 1.36, beyond Nyquist at 1.0, and is brought back to 0.999.
    a.designLowpass(2.0f * 30000.0f / 44100.0f);
    b.designLowpass(0.999f);
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.k, b.k);
}

// Keeps the requested and the resulting gain apart so that the limited rows can say both: 18 dB
// asked for gives 12, and -30 gives -12.
struct ShelfCase {
    const char* name;
    double gainDb;
    double expectedDb; // after the +-12 dB limit
};

const ShelfCase kShelves[] = {
    {"Boost6", 6.0, 6.0}, {"Cut6", -6.0, -6.0},           {"Boost12", 12.0, 12.0},
    {"Cut9", -9.0, -9.0}, {"Boost18Limited", 18.0, 12.0}, {"Cut30Limited", -30.0, -12.0},
};

class ShelfGain : public ::testing::TestWithParam<ShelfCase> {};

// A shelf reaches its full gain or unity at the ends of the spectrum, so 0 Hz and 24 kHz can be
// held to 0.01 dB. The corner of 200 Hz has no part in the expected values.
TEST_P(ShelfGain, LowShelfHasItsGainAtDcAndUnityAtNyquist) {
    const ShelfCase& c = GetParam();
    ShelfSection s;
    s.designLow(static_cast<float>(2.0 * 200.0 / 48000.0), static_cast<float>(c.gainDb));
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return s.low(x); }, 0.0, 48000.0)), c.expectedDb, 0.01);
    s.clear();
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return s.low(x); }, 24000.0, 48000.0)), 0.0, 0.01);
}

// The mirror image of the low shelf test: unity is now expected at 0 Hz and the limited gain at
// Nyquist.
TEST_P(ShelfGain, HighShelfHasUnityAtDcAndItsGainAtNyquist) {
    const ShelfCase& c = GetParam();
    ShelfSection s;
    s.designHigh(static_cast<float>(2.0 * 8000.0 / 48000.0), static_cast<float>(c.gainDb));
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return s.high(x); }, 0.0, 48000.0)), 0.0, 0.01);
    s.clear();
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return s.high(x); }, 24000.0, 48000.0)), c.expectedDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Gains, ShelfGain, ::testing::ValuesIn(kShelves),
                         [](const auto& info) { return std::string(info.param.name); });

// The width is given as the inverse of Q, so 2.0 is a Q of one half and 0.1 a Q of 10.
struct PeakCase {
    const char* name;
    double centre;
    double invQ;
    double gainDb;
};

const PeakCase kPeaks[] = {
    {"Boost12At1k", 1000.0, 2.0, 12.0},     {"Cut12At1k", 1000.0, 2.0, -12.0},
    {"Boost6At6kNarrow", 6000.0, 0.1, 6.0}, {"Cut4At120Hz", 120.0, 0.5, -4.0},
    {"Boost3At12k", 12000.0, 1.0, 3.0},
};

class PeakGain : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakGain, HasItsGainAtTheCentre) {
    const PeakCase& c = GetParam();
    PeakSection p;
    p.design(static_cast<float>(2.0 * c.centre / 48000.0), static_cast<float>(c.invQ),
             static_cast<float>(c.gainDb));
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return p.process(x); }, c.centre, 48000.0)), c.gainDb, 0.02);
    p.clear();
    EXPECT_NEAR(dB(magnitudeAt([&](float x) { return p.process(x); }, 0.0, 48000.0)), 0.0, 0.01);
}

// The cut must be the exact inverse of the boost, so in series their gains cancel at the centre,
// on the slopes and far away. The absolute value lets the rows with a negative gain build the same
// kind of pair.
TEST_P(PeakGain, BoostFollowedByTheSameCutIsFlat) {
    const PeakCase& c = GetParam();
    PeakSection boost, cut;
    const float w = static_cast<float>(2.0 * c.centre / 48000.0);
    boost.design(w, static_cast<float>(c.invQ), static_cast<float>(std::fabs(c.gainDb)));
    cut.design(w, static_cast<float>(c.invQ), static_cast<float>(-std::fabs(c.gainDb)));
    // The points lie around the centre, where a mismatch in width would show. For the 12 kHz row
    // the doubled centre is 24 kHz, exactly Nyquist.
    for (double f :
         {30.0, c.centre * 0.5, c.centre * 0.9, c.centre, c.centre * 1.2, c.centre * 2.0, 20000.0}) {
        // Both sections carry state from the previous frequency and must be cleared together
        // before the next impulse.
        boost.clear();
        cut.clear();
        EXPECT_NEAR(dB(magnitudeAt([&](float x) { return cut.process(boost.process(x)); }, f, 48000.0)), 0.0,
                    0.02)
            << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Gains, PeakGain, ::testing::ValuesIn(kPeaks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShelfSection, BoostFollowedByTheSameCutIsFlat) {
    for (bool low : {true, false}) {
        ShelfSection boost, cut;
        const float w = static_cast<float>(2.0 * 1000.0 / 48000.0);
        if (low) {
            boost.designLow(w, 9.0f);
            cut.designLow(w, -9.0f);
        } else {
            boost.designHigh(w, 9.0f);
            cut.designHigh(w, -9.0f);
        }
        for (double f : {20.0, 300.0, 1000.0, 3000.0, 23000.0}) {
            boost.clear();
            cut.clear();
            // A section designed as a low shelf has to be run through low and a high one through
            // high, so the flag chooses design and processing alike.
            auto chain = [&](float x) { return low ? cut.low(boost.low(x)) : cut.high(boost.high(x)); };
            EXPECT_NEAR(dB(magnitudeAt(chain, f, 48000.0)), 0.0, 0.02) << (low ? "low " : "high ") << f;
        }
    }
}

// The comparison is exact: a flat section must return the input bit for bit, not merely to within
// rounding.
TEST(Sections, ZeroDecibelsPassTheSignalUnchanged) {
    ShelfSection low, high;
    low.designLow(0.01f, 0.0f);
    high.designHigh(0.3f, 0.0f);
    PeakSection peak;
    peak.design(0.05f, 2.0f, 0.0f);
    PeakSection fresh; // a new section is flat
    unsigned seed = 1;
    for (int i = 0; i < 10000; ++i) {
        // A small congruential generator; unsigned overflow wraps by definition, so the sequence
        // is the same everywhere.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 and shifted down by 1 cover -1 up to just below 1, and
        // 24 bits fit a float without rounding.
        const float x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        ASSERT_EQ(low.low(x), x);
        ASSERT_EQ(high.high(x), x);
        ASSERT_EQ(peak.process(x), x);
        ASSERT_EQ(fresh.process(x), x);
    }
}

TEST(PeakSection, QOfOneHalfAtOneKilohertzUsesTheBandwidthAngle) {
    // invQ 2 at 1 kHz, 48 kHz: the band angle is 2 x (2000 / 48000) x pi / 2.
    PeakSection p;
    p.design(2.0f * 1000.0f / 48000.0f, 2.0f, 6.0f);
    // The angle comes to about 0.131, and the expression below to about -0.767. It is computed in
    // double precision, independently of the section.
    const double theta = 2.0 * (2000.0 / 48000.0) * kPi / 2.0;
    const double A = (std::sin(theta) - std::cos(theta)) / (std::sin(theta) + std::cos(theta));
    EXPECT_NEAR(p.A, A, 1e-5);
}

// The first and last rows lie inside the range and pass through; 2.0 is lowered to 0.99998 and
// 0.00001 is raised to 0.0001.
TEST(Ramp, StepIsLimited) {
    struct Case {
        float in, out;
    } cases[] = {{44.0f / 8000.0f, 0.0055f}, {2.0f, 0.99998f}, {0.00001f, 0.0001f}, {0.01f, 0.01f}};
    for (const Case& c : cases) {
        Ramp r;
        r.setStep(c.in);
        EXPECT_FLOAT_EQ(r.step, c.out) << c.in;
    }
}

TEST(Ramp, ApproachesTheTargetAndSnapsWithinHalfAThousandth) {
    Ramp r;
    EXPECT_EQ(r.target, 0.0f);
    EXPECT_EQ(r.current, 0.0f);
    EXPECT_EQ(r.step, 0.001f);
    r.setStep(0.01f);
    r.setTarget(true);
    float last = 0.0f;
    // 0.99^800 = 3.2e-4: within the snap distance, not yet at the target.
    for (int i = 0; i < 800; ++i) {
        const float c = r.advance();
        // Each step covers a fixed fraction of the remaining distance, so the value must keep
        // rising without reaching the target.
        ASSERT_GT(c, last);
        last = c;
    }
    EXPECT_LT(r.current, 1.0f);
    EXPECT_GT(r.current, 1.0f - 0.0005f);
    r.snap();
    EXPECT_EQ(r.current, 1.0f);
    // After one step down the value is still about 0.99, far from the new target of 0, so this
    // snap must leave it alone.
    r.setTarget(false);
    r.advance();
    r.snap();
    EXPECT_GT(r.current, 0.5f);
}

// Follows one follower through a sequence, so each expectation depends on the value left by the
// calls before it. The decay factor is 1 minus the argument, kept between 0.01 and 0.99998.
TEST(PeakFollower, RisesAtOnceAndDecaysPerSample) {
    PeakFollower f;
    EXPECT_EQ(f.decay, 0.999f);
    f.setDecay(5.5f / 44100.0f);
    EXPECT_NEAR(f.decay, 0.999875f, 1e-6);
    EXPECT_EQ(f.process(-0.5f), 0.5f);
    // 0.1 is below the decayed peak, so the follower returns the old peak times the decay and not
    // the new input.
    EXPECT_FLOAT_EQ(f.process(0.1f), 0.5f * f.decay);
    f.process(0.9f);
    EXPECT_EQ(f.value, 0.9f);
    f.setDecay(2.0f);
    EXPECT_EQ(f.decay, 0.01f);
    // From 0.9 with a factor of 0.01 the fifth step would give 9e-11, which is under the
    // threshold; the remaining steps confirm that it stays at 0.
    for (int i = 0; i < 10; ++i)
        f.process(0.0f);
    EXPECT_EQ(f.value, 0.0f); // below 1e-10 it drops to 0
    f.setDecay(0.0f);
    EXPECT_EQ(f.decay, 0.99998f);
}

TEST(CrossfadeGain, EndsAndMiddle) {
    EXPECT_EQ(crossfadeGain(0.0f), 1.0f);
    EXPECT_NEAR(crossfadeGain(1.0f), 0.0f, 1e-7);
    // The middle is close to 0.7071, the value of an equal-power fade, but the law is not exactly
    // that, so the test holds it to its own figure.
    EXPECT_NEAR(crossfadeGain(0.5f), 0.70625f, 1e-6);
}

// The diagonal entries are 0 and 3, the cross terms 1 and 2, and each pair must be exactly equal
// so that left and right are treated alike. Width 0 is almost mono, the middle has practically no
// crossfeed, and full width subtracts the other channel.
TEST(WidthMatrix, ValuesAtTheEndsAndTheMiddle) {
    struct Case {
        float v, m0, m1, tolerance;
    } cases[] = {
        {0.0f, 0.508f, 0.492f, 0.0005f}, {1.0f, 1.191f, -0.5956f, 0.0005f}, {0.5f, 0.87f, 0.0f, 0.005f}};
    for (const Case& c : cases) {
        float m[4];
        computeWidthMatrix(c.v, m);
        EXPECT_NEAR(m[0], c.m0, c.tolerance) << c.v;
        EXPECT_NEAR(m[1], c.m1, c.tolerance) << c.v;
        EXPECT_EQ(m[0], m[3]);
        EXPECT_EQ(m[1], m[2]);
    }
    // Full width is the mid/side widening n x (2, -1; -1, 2) with n = 1 - 0.40440202.
    float m[4];
    computeWidthMatrix(1.0f, m);
    // Gives about 1.191196 and -0.595598, checked here more tightly than the rounded table values
    // above.
    EXPECT_NEAR(m[0], 2.0 * (1.0 - 0.40440202), 1e-5);
    EXPECT_NEAR(m[1], -(1.0 - 0.40440202), 1e-5);
}

} // namespace
