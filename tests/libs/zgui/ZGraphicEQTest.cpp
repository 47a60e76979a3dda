// The EQ graph and its filter nodes: axes, Q limits, the curve of every section type against a
// direct complex evaluation of its analogue prototype (closed-form Butterworth magnitudes where
// they exist), the cascades of higher orders, and the rendered curve against the expected rows.
#include "CPImage.h"
#include "EQNode.h"
#include "ZFSColor.h"
#include "ZGraphicEQ.h"
#include "ZGraphicTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// The plotted frequency of column x of a w-pixel graph, 20 Hz .. 20 kHz.
double columnHz(int x, int w) {
    // The factor 1000 is 20000 / 20, so equal steps in x are equal frequency ratios: for w = 481,
    // column 240 lies at 20 * sqrt(1000) = 632.456 Hz. w must be at least 2, or the division by w
    // - 1 fails.
    return 20.0 * std::pow(1000.0, static_cast<double>(x) / (w - 1));
}

// One analogue prototype section evaluated at s = j w: the textbook forms, with the damping
// 2 sin((2k - 1) pi / 2N) / Q of section k of an N-th order Butterworth cascade and the gain
// factor g (the curve shows -20 log10 |H|, so a boost of +dB has g = 10^(-dB/20)).
cd prototype(int type, double g, double q, int k, int n, double w) {
    const cd s(0.0, w);
    // For n = 2 and q = 1 this is 2 sin(pi / 4) = 1.414. An order of 4 gives 0.765 for k = 1 and
    // 1.848 for k = 2, so the sections of one cascade differ and k has to run from 1.
    const double d = 2.0 * std::sin((2 * k - 1) * kPi / (2.0 * n)) / q;
    const cd poles = 1.0 + d * s + s * s;
    switch (type) {
    case EQNode::kBandPass:
        return d * s / poles;
    case EQNode::kBell: // |H| = g at w = 1, 1 far from it
        // At w = 1 the terms 1 and s * s cancel, leaving d / (d / g) = g in the first branch and g
        // * d / d = g in the second. The branches are reciprocals for g and 1 / g, so a cut
        // mirrors the boost of the same size.
        return g < 1.0 ? poles / (1.0 + (d / g) * s + s * s) : (1.0 + g * d * s + s * s) / poles;
    case EQNode::kLowPass:
        return 1.0 / poles;
    case EQNode::kHighPass:
        return s * s / poles;
    case EQNode::kNotch: // |H| = 1 / 31.622782 at w = 1
        return poles / (1.0 + 31.622782 * d * s + s * s);
    case EQNode::kLowShelf: // g at low frequencies, 1 at high
        // At s = 0 both forms reduce to g. The square root in the middle term keeps the damping
        // ratio the same above and below the fraction line: 1 / g + sqrt(1 / g) * d * s + s * s is
        // the pole polynomial taken at s * sqrt(g), times 1 / g.
        return g < 1.0 ? poles / (1.0 / g + std::sqrt(1.0 / g) * d * s + s * s)
                       : (g + std::sqrt(g) * d * s + s * s) / poles;
    case EQNode::kHighShelf: // 1 at low frequencies, g at high
        return g < 1.0 ? poles / (1.0 + std::sqrt(1.0 / g) * d * s + s * s / g)
                       : (1.0 + std::sqrt(g) * d * s + g * s * s) / poles;
    default:
        // A magnitude of 1 is 0 dB, so a type without a formula leaves the expected curve flat.
        return 1.0;
    }
}

// One filter as it is set on a node, together with the values expected to take effect. Keeping
// both apart lets a row state a limit by itself: the notch row stores a Q of 1 but is evaluated
// with 75, and the band-pass row asks for 6 dB but has a gain factor of 1.
struct Band {
    const char* what;
    int type;
    double db; // set through setGainDb
    double q;  // stored Q
    int order;
    double hz;
    double qUsed; // the Q the sections use (the type's limits)
    double gUsed; // the gain factor the sections use
};

// The expected curve in dB: every band's sections, the product of their magnitudes.
double expectedDb(const std::vector<Band>& bands, double f) {
    // Magnitudes multiply, so the decibels of bands and sections add up. An empty list leaves h at
    // 1, which is 0 dB.
    cd h = 1.0;
    for (const Band& b : bands) {
        // An even order N is a cascade of N / 2 second-order sections, so order 6 has three; an
        // odd order is evaluated as a single section. Dividing f by b.hz puts each band's own
        // frequency at w = 1, so hz must not be 0.
        const int sections = b.order % 2 == 0 ? b.order / 2 : 1;
        for (int k = 1; k <= sections; ++k)
            h *= prototype(b.type, b.gUsed, b.qUsed, k, b.order, f / b.hz);
    }
    // The minus sign matches the gain convention: a +6 dB boost has |H| = 0.501 and plots as +6.
    return -20.0 * std::log10(std::abs(h));
}

// Constructing the node with the graph enters it in the graph's node list. The type has to be set
// before the gain, because setGainDb replaces the value with a fixed factor for notch and pass
// types. The returned pointer lets a test change the band afterwards.
EQNode* addBand(ZGraphicEQ& graph, const Band& b) {
    auto* node = new EQNode(&graph);
    node->setType(b.type);
    node->setOrder(b.order);
    node->setQ(static_cast<float>(b.q));
    node->setFrequency(static_cast<float>(b.hz));
    node->setGainDb(static_cast<float>(b.db));
    return node;
}

// The sign is inverted against the usual amplitude formula: +6 dB gives 0.501 and -12 dB gives
// 3.981, so boosts lie below 1 and select the g < 1 branches of the prototype.
double gainFactor(double db) {
    return std::pow(10.0, -db / 20.0);
}

// Some tests pick rows by index, for example 1 for the bell boost, 6 for the notch and 11 for the
// bell of order 4, so inserting or reordering rows changes what those tests cover.
const std::vector<Band>& bandTable() {
    static const std::vector<Band> rows = {
        {"band-pass", EQNode::kBandPass, 6.0, 2.0, 2, 1000.0, 2.0, 1.0},
        {"bell boost", EQNode::kBell, 6.0, 1.0, 2, 1000.0, 1.0, gainFactor(6.0)},
        {"bell cut, narrow", EQNode::kBell, -9.0, 8.0, 2, 3000.0, 8.0, gainFactor(-9.0)},
        {"bell, Q below 0.01", EQNode::kBell, 4.0, 0.005, 2, 200.0, 0.01, gainFactor(4.0)},
        {"low-pass", EQNode::kLowPass, 0.0, 1.0, 2, 500.0, 1.0, 1.0},
        {"high-pass", EQNode::kHighPass, 0.0, 3.0, 2, 500.0, 3.0, 1.0},
        {"notch, Q raised to 75", EQNode::kNotch, 0.0, 1.0, 2, 2000.0, 75.0, EQNode::kNotchGain},
        {"low shelf boost", EQNode::kLowShelf, 12.0, 0.7, 2, 100.0, 0.7, gainFactor(12.0)},
        {"low shelf cut", EQNode::kLowShelf, -12.0, 1.0, 2, 100.0, 1.0, gainFactor(-12.0)},
        {"high shelf boost, Q cut to 2", EQNode::kHighShelf, 8.0, 5.0, 2, 5000.0, 2.0, gainFactor(8.0)},
        {"high shelf cut", EQNode::kHighShelf, -5.0, 1.0, 2, 5000.0, 1.0, gainFactor(-5.0)},
        {"bell of order 4", EQNode::kBell, 3.0, 2.0, 4, 800.0, 2.0, gainFactor(3.0)},
        {"low-pass of order 6", EQNode::kLowPass, 0.0, 1.0, 6, 400.0, 1.0, 1.0},
        {"high shelf of order 4", EQNode::kHighShelf, -6.0, 1.0, 4, 300.0, 1.0, gainFactor(-6.0)},
        {"unknown type stays flat", 9, 6.0, 1.0, 2, 1000.0, 1.0, 1.0},
    };
    return rows;
}

TEST(ZGraphicEQ, AxesOfA481PixelGraph) {
    ZGraphicEQ graph;
    graph.setSize(ZSize(481, 96));
    EXPECT_FLOAT_EQ(graph.freqAtX(0), 20.0f);
    EXPECT_NEAR(graph.freqAtX(240), 632.456f, 0.01f);
    EXPECT_NEAR(graph.freqAtX(480), 20000.0f, 0.05f);
    EXPECT_NEAR(graph.xOfFreq(632.46f), 240.0f, 0.001f);
    EXPECT_NEAR(graph.xOfFreq(20.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(graph.xOfFreq(20000.0f), 480.0f, 1e-3f);
    // +24 dB at the top row, -24 dB one below the last row.
    EXPECT_FLOAT_EQ(graph.dbAtY(0), 24.0f);
    // The axis is linear: 24 - 48 * y / 96, so row 48 is 0 dB.
    EXPECT_FLOAT_EQ(graph.dbAtY(48), 0.0f);
    EXPECT_FLOAT_EQ(graph.dbAtY(96), -24.0f);
    EXPECT_FLOAT_EQ(graph.yOfResponse(1000.0f), 48.0f) << "no nodes: 0 dB in the middle";
    EXPECT_EQ(graph.image(), "#EQ");
    EXPECT_EQ(imageKeyOf(graph).rfind("ZGraphicEQ:", 0), 0u);
}

TEST(ZGraphicEQ, AxesAssertWithoutTwoColumnsOrOneRow) {
    ZGraphicEQ graph;
    graph.setSize(ZSize(1, 0));
    // A death test runs its statement in a child process, so the graph is still usable here
    // afterwards. The parentheses are escaped because the expected message is a regular
    // expression.
    EXPECT_DEATH(graph.freqAtX(0), "width\\(\\)>1");
    EXPECT_DEATH(graph.xOfFreq(100), "width\\(\\)>1");
    EXPECT_DEATH(graph.dbAtY(0), "height\\(\\)>0");
    // A valid size is needed first, or the width assertion would fire before the one on the
    // frequency.
    graph.setSize(ZSize(100, 10));
    EXPECT_DEATH(graph.xOfFreq(0), "freq>0");
}

TEST(EQNode, ConstructionQLimitsAndClamping) {
    ZGraphicEQ graph;
    auto* n = new EQNode(&graph);
    ASSERT_EQ(graph.nodes().size(), 1u);
    EXPECT_EQ(graph.nodes()[0], n);
    EXPECT_EQ(n->type(), EQNode::kBell);
    EXPECT_EQ(n->order(), 2);
    EXPECT_TRUE(n->enabled());
    EXPECT_EQ(n->frequency(), 0.0f);
    EXPECT_EQ(n->gain(), 1.0f);
    EXPECT_EQ(n->q(), 0.5f);
    EXPECT_TRUE(n->sections().empty());
    EXPECT_EQ(n->normalGraphic(), nullptr);
    EXPECT_EQ(n->selectedGraphic(), nullptr);
    const float* c = n->coefficients();
    // With a Q of 0.5 and order 2 the damping is 2 sin(pi / 4) / 0.5 = 2.828. A gain factor of 1
    // puts it into both polynomials, so they cancel.
    EXPECT_FLOAT_EQ(c[1], std::sqrt(2.0f) / 0.5f);
    EXPECT_FLOAT_EQ(c[4], std::sqrt(2.0f) / 0.5f) << "flat bell: numerator and denominator equal";

    struct Row {
        int type;
        float q;
        float minQ, maxQ, clamped;
    };
    // The limits depend on the type, and Q values under 0.01 are a case of their own: a bell with
    // 0.3 is raised to its minimum of 0.5, but one with 0.005 only to 0.01.
    const Row rows[] = {
        {EQNode::kBandPass, 30.0f, 0.5f, 20.0f, 20.0f},
        {EQNode::kBell, 0.005f, 0.5f, 20.0f, 0.01f},
        {EQNode::kBell, 0.3f, 0.5f, 20.0f, 0.5f},
        {EQNode::kBell, 7.0f, 0.5f, 20.0f, 7.0f},
        {EQNode::kLowPass, 0.7f, 1.0f, 20.0f, 1.0f},
        {EQNode::kHighPass, 25.0f, 1.0f, 20.0f, 20.0f},
        {EQNode::kLowShelf, 5.0f, 0.7f, 2.0f, 2.0f},
        {EQNode::kHighShelf, 0.5f, 0.7f, 2.0f, 0.7f},
        {12, 100.0f, 0.5f, 20.0f, 20.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        n->setType(r.type);
        n->setQ(r.q);
        EXPECT_FLOAT_EQ(n->minQ(), r.minQ);
        EXPECT_FLOAT_EQ(n->maxQ(), r.maxQ);
        EXPECT_FLOAT_EQ(n->clampQ(), r.clamped);
        EXPECT_EQ(n->q(), r.q) << "clampQ keeps the stored Q";
    }
}

// The requested 6 dB is dropped for a notch, whose factor 31.622782 reads as 20 log10(31.622782) =
// 30 dB. Pass types are held at a factor of 1 in the same way.
TEST(EQNode, NotchAndPassTypesFixTheirGainFactor) {
    EQNode n(nullptr);
    n.setType(EQNode::kNotch);
    n.setGainDb(6.0f);
    EXPECT_FLOAT_EQ(n.gain(), EQNode::kNotchGain);
    EXPECT_NEAR(n.gainDb(), 30.0f, 1e-4f);
    EXPECT_NEAR(n.minQ(), 75.0f, 1e-3f);
    EXPECT_NEAR(n.maxQ(), 750.0f, 1e-2f);
    for (int type : {EQNode::kBandPass, EQNode::kLowPass, EQNode::kHighPass}) {
        n.setType(type);
        n.setGainDb(-9.0f);
        EXPECT_EQ(n.gain(), 1.0f) << type;
        EXPECT_EQ(n.gainDb(), 0.0f) << type;
    }
    n.setType(EQNode::kBell);
    n.setGain(0.0f);
    EXPECT_EQ(n.gainDb(), 0.0f) << "a gain factor of 0 reads 0 dB";
    // Switching the type keeps the factor of 0 stored while the node was a bell. The notch's Q
    // limits follow that gain, so they are 25 and 250 here against 75 and 750 at the fixed notch
    // gain.
    n.setType(EQNode::kNotch);
    EXPECT_EQ(n.minQ(), 25.0f);
    EXPECT_EQ(n.maxQ(), 250.0f);
}

TEST(EQNode, SettersReadNanAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EQNode n(nullptr);
    n.setGainDb(6.0f);
    // A real value is set before the NaN to prove that NaN overwrites it and is not simply
    // ignored. 0 dB means a factor of 1, whereas setGain stores the 0 itself.
    n.setGainDb(nan);
    EXPECT_EQ(n.gain(), 1.0f);
    EXPECT_EQ(n.gainDb(), 0.0f);
    n.setFrequency(1000.0f);
    n.setFrequency(nan);
    EXPECT_EQ(n.frequency(), 0.0f);
    n.setQ(nan);
    EXPECT_EQ(n.q(), 0.0f);
    EXPECT_FLOAT_EQ(n.clampQ(), 0.01f);
    n.setGain(nan);
    EXPECT_EQ(n.gain(), 0.0f);
    n.setGain(-2.0f);
    EXPECT_EQ(n.gain(), 0.0f);
    // Q and gain are both 0 by now, the inputs most likely to cause a division by zero, and the
    // coefficients must still be finite.
    n.updateCoefficients(1, -1);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::isfinite(n.coefficients()[i])) << i;
}

TEST(EQNode, OnlyTheNodeManagesSectionsAndOnlyForEvenOrders) {
    struct Row {
        int order;
        std::size_t sections;
    };
    // The node acts as the first section itself, so an even order N adds N / 2 - 1 more: 8 gives
    // 3. Odd orders and 0 add none. The sequence goes up and down on one node, so stale sections
    // must be dropped as well as new ones made.
    const Row rows[] = {{2, 0}, {4, 1}, {6, 2}, {3, 0}, {8, 3}, {5, 0}, {0, 0}, {1, 0}, {4, 1}};
    EQNode n(nullptr);
    n.setFrequency(1000.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.order);
        n.setOrder(r.order);
        n.updateCoefficients(1, -1);
        ASSERT_EQ(n.sections().size(), r.sections);
        for (const EQNode* s : n.sections()) {
            EXPECT_TRUE(s->sections().empty()) << "a section has no sections of its own";
            EXPECT_EQ(s->normalGraphic(), nullptr);
        }
    }
    EXPECT_EQ(n.order(), 4);
    // Sections follow later changes of the node, not only the fields they were made with.
    n.setGainDb(6.0f);
    n.setGainDb(3.0f);
    ZGraphicEQ graph;
    // At its centre a bell gives its full gain whatever the damping, so both sections contribute 3
    // dB. Had the extra section kept the earlier 6 dB, the sum would be 9.
    graph.nodes().push_back(n.copy());
    EXPECT_NEAR(graph.response(1000.0f), 6.0f, 1e-3f) << "two sections of +3 dB each";
}

TEST(ZGraphicEQ, ResponseMatchesTheAnaloguePrototypeOfEverySectionType) {
    const int w = 481;
    for (const Band& b : bandTable()) {
        SCOPED_TRACE(b.what);
        ZGraphicEQ graph;
        graph.setSize(ZSize(w, 96));
        addBand(graph, b);
        for (int x = 0; x < w; ++x) {
            const double f = columnHz(x, w);
            const double expected = expectedDb({b}, f);
            // The relative part allows for float rounding on steep slopes: the order 6 low-pass is
            // near 204 dB at 20 kHz, where the tolerance is about 0.022 dB. ASSERT ends the whole
            // test at the first bad column, so later bands are not reached.
            ASSERT_NEAR(graph.response(static_cast<float>(f)), expected, 2e-3 + 1e-4 * std::fabs(expected))
                << "column " << x;
        }
    }
}

TEST(ZGraphicEQ, ButterworthCascadesHaveTheirClosedFormMagnitude) {
    // Low- and high-pass bands at Q 1 are Butterworth filters: |H|^2 = 1 / (1 + w^2N), w^2N / (1 + w^2N).
    for (int order : {2, 4, 6, 8}) {
        for (int type : {EQNode::kLowPass, EQNode::kHighPass}) {
            SCOPED_TRACE(order * 10 + type);
            ZGraphicEQ graph;
            addBand(graph, Band{"", type, 0.0, 1.0, order, 1000.0, 1.0, 1.0});
            for (double f : {50.0, 300.0, 1000.0, 1700.0, 9000.0}) {
                // At 1000 Hz this is 1 for every order, so h2 is 1/2 and the curve reads 3.01 dB.
                // A wrong damping in one section would shift that shared crossing point.
                const double w2n = std::pow(f / 1000.0, 2.0 * order);
                const double h2 = type == EQNode::kLowPass ? 1.0 / (1.0 + w2n) : w2n / (1.0 + w2n);
                EXPECT_NEAR(graph.response(static_cast<float>(f)), -10.0 * std::log10(h2), 2e-3) << f;
            }
        }
    }
}

TEST(ZGraphicEQ, BandsMultiplyAndDisabledOrUnsetBandsAddNothing) {
    ZGraphicEQ graph;
    EXPECT_EQ(graph.response(1000.0f), 0.0f);
    Band bell{"", EQNode::kBell, 6.0, 1.0, 2, 1000.0, 1.0, gainFactor(6.0)};
    EQNode* a = addBand(graph, bell);
    EXPECT_FLOAT_EQ(a->gain(), 0.50118721f);
    EXPECT_NEAR(graph.response(1000.0f), 6.0f, 1e-4f);
    addBand(graph, bell);
    EXPECT_NEAR(graph.response(1000.0f), 12.0f, 1e-4f);
    const Band shelf{"", EQNode::kLowShelf, -12.0, 1.0, 2, 100.0, 1.0, gainFactor(-12.0)};
    EQNode* s = addBand(graph, shelf);
    for (double f : {25.0, 300.0, 1000.0, 4000.0})
        EXPECT_NEAR(graph.response(static_cast<float>(f)), expectedDb({bell, bell, shelf}, f), 2e-3) << f;
    a->setEnabled(false);
    // A frequency of 0 counts as unset, so the shelf drops out. With the first bell disabled too,
    // only the second one's 6 dB remain.
    s->setFrequency(0.0f);
    EXPECT_NEAR(graph.response(1000.0f), 6.0f, 1e-4f);
    // The shelf alone: -12 dB well below its frequency, back to 0 dB well above it.
    ZGraphicEQ shelfOnly;
    addBand(shelfOnly, shelf);
    EXPECT_NEAR(shelfOnly.response(20.0f), -12.0f, 0.05f);
    EXPECT_NEAR(shelfOnly.response(10000.0f), 0.0f, 0.01f);
}

// The rows a column's curve may touch: between its neighbours' expected rows, two pixels of
// antialiasing either side.
struct RowSpan {
    double low, high;
};

TEST(ZGraphicEQ, RenderDrawsTheExpectedCurve) {
    const int w = 481;
    const int h = 97;
    // A bell boost, a low shelf cut, a high shelf cut and the notch, whose 30 dB peak at 2000 Hz
    // runs off the top of the 24 dB range.
    const std::vector<Band> bands = {bandTable()[1], bandTable()[8], bandTable()[10], bandTable()[6]};
    ZGraphicEQ graph;
    graph.setSize(ZSize(w, h));
    graph.setFillStyle(ZFSColor(0xFFFFFFFFu));
    for (const Band& b : bands)
        addBand(graph, b);
    CPImage image;
    ASSERT_TRUE(graph.render(&image, nullptr));
    ASSERT_EQ(image.width(), w);
    ASSERT_EQ(image.height(), h);
    // 0 dB falls on row 48.5 and +24 dB on row 0. Values beyond the range give rows outside the
    // image, negative ones at the notch.
    std::vector<double> rowOf(w);
    for (int x = 0; x < w; ++x)
        rowOf[x] = h - (expectedDb(bands, columnHz(x, w)) + 24.0) / 48.0 * h;
    for (int x = 0; x < w; ++x) {
        SCOPED_TRACE(x);
        const double y = rowOf[x];
        double low = y, high = y;
        // A steep stretch fills many rows of one column, so the allowed span reaches to both
        // neighbours' expected rows. At the two ends the missing neighbour is skipped.
        for (int n : {x - 1, x + 1}) {
            if (n >= 0 && n < w) {
                low = std::min(low, rowOf[n]);
                high = std::max(high, rowOf[n]);
            }
        }
        int inked = 0;
        for (int row = 0; row < h; ++row) {
            const int a = static_cast<int>(image.pixel(x, row) >> 24);
            if (a == 0)
                continue;
            ++inked;
            EXPECT_TRUE(row >= low - 2.0 && row <= high + 2.0) << "row " << row << " alpha " << a;
        }
        // Ink is required only where the expected row is inside the image; the last column is
        // exempt, though any ink in it must still be in the span.
        if (x < w - 1 && y >= 0.0 && y <= h - 1) {
            EXPECT_GT(inked, 0);
        }
    }
}

TEST(ZGraphicEQ, RenderNeedsTwoColumnsAndOneRow) {
    struct Row {
        int w, h;
        bool image;
    };
    // The sizes straddle both limits: 2 by 1 is the smallest that renders, while one column or no
    // rows makes render return false.
    for (const Row& r :
         {Row{0, 20, false}, Row{1, 20, false}, Row{2, 20, true}, Row{50, 0, false}, Row{2, 1, true}}) {
        SCOPED_TRACE(r.w * 100 + r.h);
        ZGraphicEQ graph;
        graph.setSize(ZSize(r.w, r.h));
        addBand(graph, bandTable()[1]);
        CPImage image;
        EXPECT_EQ(graph.render(&image, nullptr), r.image);
    }
}

TEST(ZGraphicEQ, NoNodesDrawTheMiddleRow) {
    ZGraphicEQ graph;
    graph.setSize(ZSize(30, 48));
    graph.setFillStyle(ZFSColor(0xFFFFFFFFu));
    CPImage image;
    ASSERT_TRUE(graph.render(&image, nullptr));
    // 0 dB lies at 48 - 24 / 48 * 48 = row 24. The comparison works both ways: that row must be
    // practically opaque and every other row must not be. The last column, 29, is left out.
    for (int x = 0; x < 29; ++x)
        for (int y = 0; y < 48; ++y)
            EXPECT_EQ(image.pixel(x, y) >> 24 >= 254u, y == 24) << x << "," << y;
}

TEST(ZGraphicEQ, CloneCopiesRangeAndNodesWithoutMarkers) {
    ZGraphicEQ graph;
    graph.setSize(ZSize(200, 50));
    // Row 11 has order 4, so the node has one extra section and the test can see that the clone
    // gets a section of its own.
    EQNode* n = addBand(graph, bandTable()[11]);
    auto* marker = new ZGraphicBase(nullptr, "m");
    n->setNormalGraphic(marker);
    // Nodes start enabled, so only a disabled one shows that the flag is copied.
    n->setEnabled(false);
    std::unique_ptr<ZGraphicBase> copyHolder(graph.clone());
    auto* copy = dynamic_cast<ZGraphicEQ*>(copyHolder.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->nodes().size(), 1u);
    const EQNode* c = copy->nodes()[0];
    EXPECT_NE(c, n);
    EXPECT_EQ(c->normalGraphic(), nullptr);
    EXPECT_EQ(c->type(), n->type());
    EXPECT_EQ(c->order(), n->order());
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(c->frequency(), n->frequency());
    EXPECT_EQ(c->q(), n->q());
    EXPECT_EQ(c->gain(), n->gain());
    ASSERT_EQ(c->sections().size(), 1u);
    EXPECT_NE(c->sections()[0], n->sections()[0]);
    // Both nodes are switched on again, because disabled bands add nothing and the comparison
    // would merely match 0 with 0. Equal settings must give exactly equal responses, hence no
    // tolerance.
    n->setEnabled(true);
    const_cast<EQNode*>(c)->setEnabled(true);
    for (float f : {100.0f, 800.0f, 5000.0f})
        EXPECT_EQ(copy->response(f), graph.response(f));
    EXPECT_EQ(copy->minFrequency(), 20.0f);
    EXPECT_EQ(copy->maxDb(), 24.0f);
}

} // namespace
