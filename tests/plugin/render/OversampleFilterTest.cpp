/*
 * Measures a filter through its impulse response: a test designs and resets it, feeds in a unit
 * impulse, and evaluates the DFT of the output at chosen frequencies. Cutoffs and test frequencies
 * are fractions of Nyquist. Reset is checked by comparing two recordings sample for sample.
 */
#include "OversampleFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Leaves the impulse's tail in the filter's state, so a second recording needs a reset first.
std::vector<double> impulseResponse(OversampleFilter& f, int n) {
    std::vector<double> h(n);
    for (int i = 0; i < n; ++i)
        h[i] = f.step(i == 0 ? 1.0f : 0.0f);
    return h;
}

// |H(w)| by a direct DFT of the impulse response, w normalised to Nyquist.
double magnitude(const std::vector<double>& h, double w) {
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < h.size(); ++i)
        sum += h[i] * std::polar(1.0, -kPi * w * static_cast<double>(i));
    return std::abs(sum);
}

TEST(OversampleFilter, IsALowpassAtItsCutoffWithAnEmphasisedPassBand) {
    OversampleFilter f;
    f.design(0.49);
    f.reset();
    const std::vector<double> h = impulseResponse(f, 1 << 14);
    // Unity at DC; the first-difference emphasis (0.28) lifts the top of the pass band.
    EXPECT_NEAR(magnitude(h, 0.0), 1.0, 1e-9);
    for (double w : {0.05, 0.1, 0.2, 0.3, 0.4, 0.48}) {
        // The emphasis is 1 at DC and about 1.29 at w = 0.48.
        const double emphasis = std::abs(1.0 + 0.28 * (1.0 - std::polar(1.0, -kPi * w)));
        EXPECT_NEAR(magnitude(h, w), emphasis, 0.01 * emphasis) << "w = " << w;
    }
    for (double w : {0.52, 0.55, 0.6, 0.7, 0.8, 0.9, 1.0})
        EXPECT_LT(magnitude(h, w), 0.002) << "w = " << w;
}

TEST(OversampleFilter, CutoffFollowsTheDesignAndIsLimited) {
    struct Case {
        const char* name;
        double cutoff;
        double pass;
        double stop;
    };
    const Case cases[] = {
        {"quarter band", 0.245, 0.2, 0.3},
        {"tiny cutoff limited to 0.0004", 1e-9, 0.0001, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OversampleFilter f;
        f.design(c.cutoff);
        f.reset();
        // A cutoff of 0.0004 has a period of 2 / 0.0004 = 5000 samples, so this response is longer
        // than the one above to let the tail decay.
        const std::vector<double> h = impulseResponse(f, 1 << 16);
        EXPECT_GT(magnitude(h, c.pass), 0.9);
        EXPECT_LT(magnitude(h, c.stop), 0.01);
    }
}

TEST(OversampleFilter, ResetReturnsToRest) {
    OversampleFilter f;
    f.design(0.3);
    f.reset();
    const std::vector<double> first = impulseResponse(f, 256);
    // Constant input fills the state, which makes the exact comparison below meaningful.
    for (int i = 0; i < 100; ++i)
        f.step(0.5f);
    f.reset();
    const std::vector<double> second = impulseResponse(f, 256);
    EXPECT_EQ(first, second);
}

} // namespace
