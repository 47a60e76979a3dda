#include "Convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTail = 16384;

struct Tap {
    int position;
    double gain;
};

// FFT length of the middle stage for a set-up, as the convolver partitions it.
int middleLatency(int latencyExponent, int blockSize) {
    if (latencyExponent != 0)
        return 1 << latencyExponent;
    const int partition = blockSize > 8192 ? 8192 : blockSize;
    return 1 << (partition >= 128 ? 11 : partition >= 64 ? 10 : 9);
}

// A sparse response: a tap on either side of and on every stage and partition boundary, the first
// and last sample, and a dense stretch across the middle-to-tail boundary.
std::vector<float> sparseResponse(int length, int latencyExponent, int blockSize, unsigned seed) {
    std::vector<float> h(length, 0.0f);
    if (length == 0)
        return h;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> mag(0.5f, 1.0f);
    auto tap = [&](long p) {
        if (p >= 0 && p < length)
            h[p] = (rng() & 1 ? 1.0f : -1.0f) * mag(rng);
    };
    std::vector<long> bounds;
    const int latMiddle = middleLatency(latencyExponent, blockSize);
    if (latencyExponent == 0) {
        const int partition = blockSize > 8192 ? 8192 : blockSize;
        const int headEnd = blockSize < 257 ? latMiddle : kTail;
        for (long b = 0; b < headEnd && b < length; b += partition)
            if (partition >= 16 || b < 64 || b % 64 == 0)
                bounds.push_back(b);
        if (blockSize < 257)
            for (long b = latMiddle; b < kTail; b += latMiddle / 2)
                bounds.push_back(b);
        for (long b = kTail; b < length + 2; b += kTail / 2)
            bounds.push_back(b);
    } else {
        for (long b = 0; b < kTail - latMiddle; b += latMiddle / 2)
            bounds.push_back(b);
        for (long b = kTail - latMiddle; b < length + 2; b += kTail / 2)
            bounds.push_back(b);
    }
    for (long b : bounds) {
        tap(b - 1);
        tap(b);
        tap(b + 1);
    }
    tap(length - 1);
    const long dense = std::min<long>(latencyExponent == 0 ? kTail : kTail - latMiddle, length) - 150;
    std::uniform_real_distribution<float> small(-0.2f, 0.2f);
    for (long p = std::max<long>(dense, 0); p < dense + 300 && p < length; ++p)
        if (h[p] == 0.0f)
            h[p] = small(rng);
    return h;
}

std::vector<std::vector<double>> directConvolution(const std::vector<std::vector<float>>& x,
                                                   const std::vector<std::vector<float>>& h, int routing,
                                                   int delay, int frames) {
    std::vector<std::vector<double>> y(2, std::vector<double>(frames, 0.0));
    struct Route {
        int in, ir, out;
    };
    static const Route stereo[] = {{0, 0, 0}, {1, 1, 1}};
    static const Route trueStereo[] = {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}};
    const std::vector<Route> routes = routing == 2
                                          ? std::vector<Route>(std::begin(stereo), std::end(stereo))
                                          : std::vector<Route>(std::begin(trueStereo), std::end(trueStereo));
    for (const Route& r : routes) {
        const std::vector<float>& ir = h[r.ir];
        for (size_t k = 0; k < ir.size(); ++k) {
            if (ir[k] == 0.0f)
                continue;
            const double g = ir[k];
            const long shift = static_cast<long>(k) + delay;
            double* out = y[r.out].data();
            const float* in = x[r.in].data();
            for (long t = shift; t < frames; ++t)
                out[t] += g * in[t - shift];
        }
    }
    return y;
}

struct Case {
    int latencyExponent;
    int blockSize;
    int routing;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return "lat" + std::to_string(info.param.latencyExponent) + "_block" +
           std::to_string(info.param.blockSize) + "_routing" + std::to_string(info.param.routing);
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (int lat : {0, 9, 11, 13})
        for (int block : {1, 2, 32, 33, 64, 128, 129, 256, 257, 300, 1024, 8193, 10000})
            for (int routing : {2, 3})
                cases.push_back({lat, block, routing});
    return cases;
}

#ifdef ONDEVAR_CONVOLUTION_THIN_TABLE
// The sanitizer build runs the long responses only at the larger blocks.
const std::vector<int> kLengths = {0, 1, 511, 2048, 2049, 16385};
#else
const std::vector<int> kLengths = {0, 1, 511, 2048, 2049, 14336, 16384, 16385, 100000};
#endif

class ConvolverAgainstDirect : public testing::TestWithParam<Case> {};

// Runs the convolver over noise, first in blocks of the declared size and then in blocks of random
// sizes, and compares every output sample with the direct convolution delayed by the latency. With
// playBefore, other noise plays that long first and a reset follows, so that every stage starts
// again with its delay line at wherever the earlier input left it.
void checkAgainstDirect(const Case& c, int length, bool useSSE, int playBefore = 0) {
    SCOPED_TRACE("length " + std::to_string(length));
    const int numIRs = c.routing == 3 ? 4 : 2;
    std::vector<std::vector<float>> h;
    for (int j = 0; j < numIRs; ++j)
        h.push_back(sparseResponse(length, c.latencyExponent, c.blockSize, 1000 * j + length + c.blockSize));
    std::vector<const float*> channels;
    for (auto& v : h)
        channels.push_back(v.data());
    const int delay = c.latencyExponent == 0 ? 0 : 1 << c.latencyExponent;
    const int frames = length + delay + 2 * c.blockSize + 1500;
    std::mt19937 rng(length * 7 + c.blockSize);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> x(2, std::vector<float>(frames));
    for (auto& ch : x)
        for (float& s : ch)
            s = noise(rng);

    Convolver conv;
    ASSERT_EQ(conv.init(2, numIRs, 2, c.blockSize, c.routing, length, channels.data(), useSSE, true,
                        c.latencyExponent),
              0);
    EXPECT_EQ(conv.latency(), delay);
    if (playBefore > 0) {
        std::vector<std::vector<float>> before(2, std::vector<float>(playBefore));
        std::vector<float> sink(c.blockSize);
        for (auto& ch : before)
            for (float& s : ch)
                s = noise(rng);
        for (int pos = 0; pos < playBefore; pos += c.blockSize) {
            float* in[2] = {before[0].data() + pos, before[1].data() + pos};
            float* out[2] = {sink.data(), sink.data()};
            conv.process(true, std::min(c.blockSize, playBefore - pos), in, out);
        }
        conv.reset();
    }
    std::vector<std::vector<float>> y(2, std::vector<float>(frames, 12345.0f));
    int pos = 0;
    const int steadyEnd = frames * 2 / 5;
    std::uniform_int_distribution<int> sizes(1, 2 * c.blockSize + 1);
    while (pos < frames) {
        int n = pos < steadyEnd ? c.blockSize : sizes(rng);
        n = std::min(n, frames - pos);
        float* in[2] = {x[0].data() + pos, x[1].data() + pos};
        float* out[2] = {y[0].data() + pos, y[1].data() + pos};
        conv.process(true, n, in, out);
        pos += n;
    }
    const auto ref = directConvolution(x, h, c.routing, delay, frames);
    for (int o = 0; o < 2; ++o) {
        double energy = 0;
        for (double v : ref[o])
            energy += v * v;
        const double rms = std::sqrt(energy / frames);
        // Single-precision rounding through the transforms, relative to the output level.
        const double tolerance = 2e-5 * (rms + 1e-3);
        int bad = 0;
        for (int t = 0; t < frames; ++t) {
            const double err = std::fabs(y[o][t] - ref[o][t]);
            if (err > tolerance && bad++ < 5)
                ADD_FAILURE() << "output " << o << " sample " << t << ": got " << y[o][t] << ", want "
                              << ref[o][t] << " (rms " << rms << ")";
        }
        EXPECT_EQ(bad, 0) << "output " << o;
    }
}

TEST_P(ConvolverAgainstDirect, EveryResponseLength) {
    const Case c = GetParam();
    for (int length : kLengths) {
#ifdef ONDEVAR_CONVOLUTION_THIN_TABLE
        if (c.blockSize < 32 && length > 2049)
            continue;
#endif
        checkAgainstDirect(c, length, true);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConvolverAgainstDirect, testing::ValuesIn(allCases()), caseName);

// Stages pass over the multiplies with delay-line slots not written since the last reset; after a
// reset the written slots start wherever the delay line's head stood, and fill and wrap from there.
TEST(Convolver, AfterAResetItConvolvesWhatFollowsWhereverItsDelayLinesStood) {
    struct Played {
        Case c;
        int length, before;
    } cases[] = {
        {{0, 64, 3}, 60000, 3 * kTail + 777},  // head, middle and tail stages
        {{0, 1024, 2}, 60000, 5 * kTail / 2 + 300}, // head and tail
        {{0, 300, 3}, 40000, 100000},          // partial blocks of the head
        {{11, 256, 2}, 60000, 40000},          // middle and tail
        {{0, 128, 2}, 2000, 1000},             // the head alone
    };
    for (const Played& p : cases) {
        SCOPED_TRACE(caseName({p.c, 0}));
        checkAgainstDirect(p.c, p.length, true, p.before);
    }
}

TEST(Convolver, PortableKernelGivesTheSameConvolution) {
    for (const Case& c : {Case{0, 128, 3}, Case{11, 256, 2}, Case{0, 1024, 3}})
        checkAgainstDirect(c, 40000, false);
}

// Runs a convolver over x in blocks of `block` frames (replace mode).
std::vector<std::vector<float>> run(Convolver& conv, const std::vector<std::vector<float>>& x, int block,
                                    int outputs = 2, int from = 0, int to = -1) {
    const int frames = to < 0 ? static_cast<int>(x[0].size()) : to;
    std::vector<std::vector<float>> y(outputs, std::vector<float>(frames, 0.0f));
    for (int pos = from; pos < frames; pos += block) {
        const int n = std::min(block, frames - pos);
        float* in[8];
        float* out[8];
        for (size_t i = 0; i < x.size(); ++i)
            in[i] = const_cast<float*>(x[i].data()) + pos;
        for (int o = 0; o < outputs; ++o)
            out[o] = y[o].data() + pos;
        conv.process(true, n, in, out);
    }
    return y;
}

std::vector<std::vector<float>> noise(int channels, int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<std::vector<float>> x(channels, std::vector<float>(frames));
    for (auto& ch : x)
        for (float& v : ch)
            v = d(rng);
    return x;
}

double maxError(const std::vector<float>& got, const std::vector<double>& want, int from, int to) {
    double worst = 0;
    for (int t = from; t < to; ++t)
        worst = std::max(worst, std::fabs(got[t] - want[t]));
    return worst;
}

TEST(Convolver, InitRefusesBadArgumentsAndChangesNothing) {
    std::vector<float> ir(1000, 0.0f);
    ir[3] = 1.0f;
    const float* ch[8] = {ir.data(), ir.data(), ir.data(), ir.data(),
                          ir.data(), ir.data(), ir.data(), ir.data()};
    const float* withNull[2] = {ir.data(), nullptr};
    struct Row {
        const char* name;
        int inputs, irs, outputs, block, routing, length;
        const float** channels;
        int latency;
        int expected;
    } rows[] = {
        {"latency 8", 2, 2, 2, 128, 2, 1000, ch, 8, Convolver::kErrLatencyExponent},
        {"latency 14", 2, 2, 2, 128, 2, 1000, ch, 14, Convolver::kErrLatencyExponent},
        {"no inputs", 0, 2, 2, 128, 2, 1000, ch, 0, Convolver::kErrChannelCount},
        {"nine responses", 2, 9, 2, 128, 2, 1000, ch, 0, Convolver::kErrChannelCount},
        {"nine outputs", 2, 2, 9, 128, 2, 1000, ch, 0, Convolver::kErrChannelCount},
        {"routing 4", 2, 2, 2, 128, 4, 1000, ch, 0, Convolver::kErrRoutingMode},
        {"routing -1", 2, 2, 2, 128, -1, 1000, ch, 0, Convolver::kErrRoutingMode},
        {"block 0", 2, 2, 2, 0, 2, 1000, ch, 0, Convolver::kErrBlockSize},
        {"negative length", 2, 2, 2, 128, 2, -5, ch, 0, Convolver::kErrLength},
        {"null array", 2, 2, 2, 128, 2, 1000, nullptr, 0, Convolver::kErrNullPointer},
        {"null channel", 2, 2, 2, 128, 2, 1000, withNull, 0, Convolver::kErrNullPointer},
        {"beyond the partition limit", 2, 2, 2, 128, 2, 16384 + 32768 * 8192 + 1, ch, 0,
         Convolver::kErrPartitionLimit},
    };
    for (const Row& r : rows) {
        Convolver conv;
        EXPECT_EQ(conv.init(r.inputs, r.irs, r.outputs, r.block, r.routing, r.length, r.channels, true, true,
                            r.latency),
                  r.expected)
            << r.name;
        EXPECT_FALSE(conv.isInitialised()) << r.name;
    }
    // Exponents 0 and 9..13 proceed.
    for (int lat : {0, 9, 10, 11, 12, 13}) {
        Convolver conv;
        EXPECT_EQ(conv.init(2, 2, 2, 128, 2, 1000, ch, true, true, lat), 0) << lat;
    }
    // A refused request on a running convolver leaves it playing the old response.
    Convolver conv;
    ASSERT_EQ(conv.init(2, 2, 2, 64, 2, 1000, ch, true, true, 0), 0);
    EXPECT_EQ(conv.init(2, 2, 2, 64, 7, 1000, ch, true, true, 0), Convolver::kErrRoutingMode);
    const auto x = noise(2, 500, 5);
    const auto y = run(conv, x, 64);
    for (int t = 3; t < 500; ++t)
        ASSERT_NEAR(y[0][t], x[0][t - 3], 1e-5);
}

TEST(Convolver, NonForcedInitComparesInOrderAndNeverFakesSuccess) {
    std::vector<float> ir(3000, 0.0f);
    ir[0] = 1.0f;
    const float* ch[4] = {ir.data(), ir.data(), ir.data(), ir.data()};
    Convolver conv;
    ASSERT_EQ(conv.init(2, 2, 2, 128, 2, 3000, ch, true, true, 11), 0);
    // Another input count is reported before any other difference.
    EXPECT_EQ(conv.init(3, 4, 1, 128, 2, 10, ch, false, false, 13), Convolver::kErrInputCountChanged);
    EXPECT_EQ(conv.init(2, 4, 1, 128, 2, 10, ch, false, false, 13), Convolver::kErrOutputCountChanged);
    EXPECT_EQ(conv.init(2, 4, 2, 128, 2, 10, ch, false, false, 13), Convolver::kErrIRCountChanged);
    EXPECT_EQ(conv.init(2, 2, 2, 128, 2, 10, ch, false, false, 13), Convolver::kErrUseSSEChanged);
    EXPECT_EQ(conv.init(2, 2, 2, 128, 2, 10, ch, true, false, 13), Convolver::kErrLatencyChanged);
    EXPECT_EQ(conv.init(2, 2, 2, 128, 2, 10, ch, true, false, 11), Convolver::kErrLengthChanged);
    // Same values with a fixed latency: not applied, and not reported as done.
    EXPECT_EQ(conv.init(2, 2, 2, 128, 2, 3000, ch, true, false, 11), Convolver::kErrNeedsForce);
    const auto x = noise(2, 6000, 9);
    const auto y = run(conv, x, 128);
    for (int t = 2048; t < 6000; ++t)
        ASSERT_NEAR(y[1][t], x[1][t - 2048], 1e-5);
}

// The tail keeps its response and routing on a non-forced init, so another routing mode needs
// force: without it the init is refused and the convolver keeps playing its old routing.
TEST(Convolver, NonForcedInitRefusesAnotherRoutingMode) {
    const int length = 20000;
    std::vector<std::vector<float>> h(4, std::vector<float>(length, 0.0f));
    for (int j = 0; j < 4; ++j) {
        h[j][j + 1] = 1.0f;
        h[j][length - 1 - j] = 0.5f; // a tap in the tail as well
    }
    const float* ch[4] = {h[0].data(), h[1].data(), h[2].data(), h[3].data()};
    for (int block : {128, 512}) {
        SCOPED_TRACE(block);
        Convolver conv;
        ASSERT_EQ(conv.init(2, 4, 2, block, 3, length, ch, true, true, 0), 0);
        EXPECT_EQ(conv.init(2, 4, 2, block, 2, length, ch, true, false, 0), Convolver::kErrRoutingChanged);
        EXPECT_EQ(conv.init(2, 4, 2, block, 0, length, ch, true, false, 0), Convolver::kErrRoutingChanged);
        // The other differences are still reported first.
        EXPECT_EQ(conv.init(2, 4, 2, block, 2, 100, ch, true, false, 0), Convolver::kErrLengthChanged);
        // The same routing without force reloads.
        EXPECT_EQ(conv.init(2, 4, 2, block, 3, length, ch, true, false, 0), 0);
        const auto x = noise(2, length + 2000, 11);
        const auto y = run(conv, x, block);
        const auto ref = directConvolution(x, h, 3, 0, length + 2000);
        for (int o = 0; o < 2; ++o)
            EXPECT_LT(maxError(y[o], ref[o], 0, length + 2000), 1e-4) << "output " << o;
    }
}

TEST(Convolver, FirstInitWithoutForceSetsUpEveryStage) {
    std::vector<float> ir(40000, 0.0f);
    ir[5] = 1.0f;
    ir[39000] = 0.5f;
    const float* ch[2] = {ir.data(), ir.data()};
    for (int lat : {0, 11}) {
        Convolver conv;
        ASSERT_EQ(conv.init(2, 2, 2, 256, 2, 40000, ch, true, false, lat), 0);
        const auto x = noise(2, 45000, 3);
        const auto y = run(conv, x, 256);
        const int d = lat ? 2048 : 0;
        for (int t = 39000 + d; t < 45000; ++t)
            ASSERT_NEAR(y[0][t], x[0][t - 5 - d] + 0.5f * x[0][t - 39000 - d], 1e-4) << lat << " " << t;
    }
}

// A non-forced init with latency 0 reloads the head and middle stages and rebuilds them from the
// input history: from the next block on the output is the convolution of the whole history with
// the new response's early part and the old response's tail.
TEST(Convolver, NonForcedReloadContinuesSeamlessly) {
    const int length = 30000;
    for (int block : {64, 128, 300}) {
        SCOPED_TRACE(block);
        std::vector<std::vector<float>> a, b;
        for (unsigned j = 0; j < 2; ++j) {
            a.push_back(sparseResponse(length, 0, block, 10 + j));
            b.push_back(sparseResponse(length, 0, block, 20 + j));
        }
        const float* chA[2] = {a[0].data(), a[1].data()};
        const float* chB[2] = {b[0].data(), b[1].data()};
        Convolver conv;
        ASSERT_EQ(conv.init(2, 2, 2, block, 2, length, chA, true, true, 0), 0);
        const auto x = noise(2, 50000, 4);
        const int switchAt = block * (25000 / block);
        auto y = run(conv, x, block, 2, 0, switchAt);
        ASSERT_EQ(conv.init(2, 2, 2, block, 2, length, chB, true, false, 0), 0);
        const auto rest = run(conv, x, block, 2, switchAt);
        std::vector<std::vector<float>> hybrid = b;
        for (int j = 0; j < 2; ++j)
            std::copy(a[j].begin() + kTail, a[j].end(), hybrid[j].begin() + kTail);
        const auto ref = directConvolution(x, hybrid, 2, 0, 50000);
        for (int o = 0; o < 2; ++o)
            EXPECT_LT(maxError(rest[o], ref[o], switchAt, 50000), 2e-4) << "output " << o;
    }
}

TEST(Convolver, OutputsWithoutARouteStaySilent) {
    std::vector<float> ir(20000, 0.0f);
    ir[1] = 1.0f;
    ir[19000] = 1.0f;
    const float* ch[8] = {ir.data(), ir.data(), ir.data(), ir.data(),
                          ir.data(), ir.data(), ir.data(), ir.data()};
    struct Row {
        const char* name;
        int inputs, irs, outputs, routing;
        std::vector<int> silent;
    } rows[] = {
        {"routing 0 with two outputs", 2, 2, 2, 0, {1}},
        {"routing 2 with more outputs than inputs", 1, 3, 3, 2, {1, 2}},
        {"routing 1 with fewer responses than outputs", 1, 2, 4, 1, {2, 3}},
    };
    for (const Row& r : rows) {
        for (int block : {128, 1024}) {
            Convolver conv;
            ASSERT_EQ(conv.init(r.inputs, r.irs, r.outputs, block, r.routing, 20000, ch, true, true, 0), 0);
            const auto x = noise(r.inputs, 100000, 1);
            const auto y = run(conv, x, block, r.outputs);
            for (int o : r.silent)
                for (int t = 0; t < 100000; ++t)
                    ASSERT_EQ(y[o][t], 0.0f) << r.name << " output " << o << " sample " << t;
            // Output 0 is routed and plays the response.
            for (int t = 19001; t < 100000; t += 997)
                ASSERT_NEAR(y[0][t], x[0][t - 1] + x[0][t - 19000], 1e-4) << r.name;
        }
    }
}

TEST(Convolver, RoutingOneFeedsEachOutputFromInputZero) {
    std::vector<std::vector<float>> h(2, std::vector<float>(100, 0.0f));
    h[0][2] = 1.0f;
    h[1][7] = -1.0f;
    const float* ch[2] = {h[0].data(), h[1].data()};
    Convolver conv;
    ASSERT_EQ(conv.init(2, 2, 2, 32, 1, 100, ch, true, true, 0), 0);
    const auto x = noise(2, 1000, 2);
    const auto y = run(conv, x, 32);
    for (int t = 7; t < 1000; ++t) {
        ASSERT_NEAR(y[0][t], x[0][t - 2], 1e-5);
        ASSERT_NEAR(y[1][t], -x[0][t - 7], 1e-5);
    }
}

TEST(Convolver, ReplaceWithoutAnActiveStageWritesZeros) {
    Convolver conv;
    ASSERT_EQ(conv.init(2, 2, 2, 128, 2, 0, nullptr, true, true, 0), 0);
    EXPECT_FALSE(conv.isReady());
    std::vector<float> in(128, 1.0f), o0(128, 5.0f), o1(128, 5.0f);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {o0.data(), o1.data()};
    conv.process(true, 128, ins, outs);
    for (int k = 0; k < 128; ++k)
        ASSERT_TRUE(o0[k] == 0.0f && o1[k] == 0.0f);
    std::fill(o0.begin(), o0.end(), 5.0f);
    conv.process(false, 128, ins, outs); // adding nothing leaves the outputs alone
    EXPECT_EQ(o0[7], 5.0f);
    conv.process(true, 0, ins, outs); // fewer than one frame: nothing
    EXPECT_EQ(o0[7], 5.0f);
}

TEST(Convolver, AddModeAddsTheConvolution) {
    std::vector<float> ir(30000, 0.0f);
    ir[10] = 1.0f;
    ir[29000] = 1.0f;
    const float* ch[2] = {ir.data(), ir.data()};
    Convolver conv;
    ASSERT_EQ(conv.init(2, 2, 2, 128, 2, 30000, ch, true, true, 0), 0);
    const auto x = noise(2, 40000, 6);
    std::vector<float> y0(40000, 1.0f), y1(40000, 1.0f);
    for (int pos = 0; pos < 40000; pos += 128) {
        float* in[2] = {const_cast<float*>(x[0].data()) + pos, const_cast<float*>(x[1].data()) + pos};
        float* out[2] = {y0.data() + pos, y1.data() + pos};
        conv.process(false, std::min(128, 40000 - pos), in, out);
    }
    for (int t = 29000; t < 40000; ++t)
        ASSERT_NEAR(y0[t], 1.0f + x[0][t - 10] + x[0][t - 29000], 1e-4);
}

TEST(Convolver, ResetSilencesAndForgetsTheHistory) {
    std::vector<float> ir(20000, 0.0f);
    ir[0] = 1.0f;
    ir[3000] = 1.0f;
    ir[19999] = 1.0f;
    const float* ch[2] = {ir.data(), ir.data()};
    Convolver conv;
    ASSERT_EQ(conv.init(2, 2, 2, 256, 2, 20000, ch, true, true, 0), 0);
    const auto x = noise(2, 30000, 8);
    run(conv, x, 256);
    conv.reset();
    // After the reset only silence goes in; a partial block forces a rebuild from the history,
    // which must not bring the old input back.
    const std::vector<std::vector<float>> zeros(2, std::vector<float>(60000, 0.0f));
    const auto y = run(conv, zeros, 100);
    for (int o = 0; o < 2; ++o)
        for (int t = 0; t < 60000; ++t)
            ASSERT_EQ(y[o][t], 0.0f) << t;
}

// A forced init forgets every input it had: a non-forced reload soon after it rebuilds its stages
// from the history, and finds there only what came after the forced init, however much played
// before it (short, long and wrapping histories, and after a reset in the middle of the ring).
TEST(Convolver, ForcedInitForgetsTheWholeHistory) {
    struct Case {
        int history, resetAt;
    } cases[] = {{1000, -1}, {150000, -1}, {230000, -1}, {250000, 150000}, {220000, 190000}};
    const int length = 40000, block = 128;
    std::vector<std::vector<float>> a, b, c;
    for (unsigned j = 0; j < 2; ++j) {
        a.push_back(sparseResponse(length, 0, block, 30 + j));
        b.push_back(sparseResponse(length, 0, block, 40 + j));
        c.push_back(sparseResponse(length, 0, block, 50 + j));
    }
    const float* chA[2] = {a[0].data(), a[1].data()};
    const float* chB[2] = {b[0].data(), b[1].data()};
    const float* chC[2] = {c[0].data(), c[1].data()};
    const auto y = noise(2, 3000, 8), z = noise(2, 20000, 9);
    std::vector<std::vector<float>> expectY, expectZ;
    {
        Convolver fresh;
        ASSERT_EQ(fresh.init(2, 2, 2, block, 2, length, chB, true, true, 0), 0);
        expectY = run(fresh, y, block);
        ASSERT_EQ(fresh.init(2, 2, 2, block, 2, length, chC, true, false, 0), 0);
        expectZ = run(fresh, z, block);
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "history " << k.history << " reset at " << k.resetAt);
        Convolver conv;
        ASSERT_EQ(conv.init(2, 2, 2, block, 2, length, chA, true, true, 0), 0);
        const auto x = noise(2, k.history, 10);
        if (k.resetAt < 0) {
            run(conv, x, block);
        } else {
            run(conv, x, block, 2, 0, k.resetAt);
            conv.reset();
            run(conv, x, block, 2, k.resetAt);
        }
        ASSERT_EQ(conv.init(2, 2, 2, block, 2, length, chB, true, true, 0), 0);
        EXPECT_TRUE(run(conv, y, block) == expectY);
        ASSERT_EQ(conv.init(2, 2, 2, block, 2, length, chC, true, false, 0), 0);
        EXPECT_TRUE(run(conv, z, block) == expectZ);
    }
}

// The normalisation gains are formed for several channels in one pass; each is the gain of its
// channel alone, for every channel count and lengths that are not a multiple of the pass width.
TEST(Convolver, NormalisationGainOfEveryChannelCount) {
    for (int channels = 1; channels <= 8; ++channels) {
        for (int length : {1, 5, 1003}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, length " << length);
            std::vector<std::vector<float>> ir;
            std::vector<const float*> ch;
            for (int j = 0; j < channels; ++j) {
                ir.push_back(noise(1, length, 60 + static_cast<unsigned>(j))[0]);
                for (float& v : ir.back())
                    v *= 0.1f * static_cast<float>(j + 1);
            }
            for (const auto& v : ir)
                ch.push_back(v.data());
            Convolver conv;
            ASSERT_EQ(conv.init(1, channels, channels, 64, 2, length, ch.data(), true, true, 0), 0);
            float sum = 0.0f;
            for (const auto& v : ir) {
                double absSum = 0.0, peak = 0.0;
                for (float x : v) {
                    absSum += std::fabs(static_cast<double>(x));
                    peak = std::max(peak, std::fabs(static_cast<double>(x)));
                }
                sum += static_cast<float>(std::pow(peak / absSum, 5.0 / 12.0) * 1.7 / peak);
            }
            EXPECT_EQ(conv.averageGain(), sum / static_cast<float>(channels));
        }
    }
}

TEST(Convolver, AverageGainAndNormalisation) {
    std::vector<float> silent(100, 0.0f), pulse(100, 0.0f);
    pulse[0] = 0.5f;
    const float* ch[2] = {silent.data(), pulse.data()};
    Convolver conv;
    EXPECT_EQ(conv.averageGain(), 1.0f);
    ASSERT_EQ(conv.init(2, 2, 2, 64, 2, 100, ch, true, true, 0), 0);
    // All-zero channel: 1.7 / 0.0001; single pulse of 0.5: 1^(5/12) x 1.7 / 0.5.
    EXPECT_NEAR(conv.averageGain(), (17000.0f + 3.4f) / 2, 0.01);
}

// Fingerprints of the outputs over a table of set-ups (stereo and true stereo, both kernels, the
// middle stage, a fixed latency, hosts sending whole, shorter and irregular blocks), taken from the
// convolver when each spectrum product was its own pass over the accumulator. The products may be
// grouped differently for speed, but each output value must come out bit for bit as before.
TEST(Convolver, OutputBitsStayAsTheyWere) {
    struct Setup {
        int irs, routing, block, length, latency;
        bool sse;
        std::vector<int> hostBlocks; // cycled through; empty means whole declared blocks
        uint64_t fingerprint;
    };
    const Setup setups[] = {
        {2, 2, 1024, 41060, 0, true, {}, 10206660996771455121ull},
        {4, 3, 1024, 41060, 0, true, {}, 1626514046234912042ull},
        {2, 2, 1024, 41060, 0, false, {}, 12406179909584693826ull},
        {4, 3, 1024, 41060, 0, false, {1024, 300, 724, 1000, 1, 23}, 17245687422328656693ull},
        {4, 3, 512, 60000, 0, true, {300}, 17152188872285348735ull},
        {2, 2, 64, 30000, 0, true, {64, 37, 27}, 2887727112844401225ull},
        {2, 2, 256, 50000, 11, true, {}, 17662022579711600697ull},
    };
    for (size_t s = 0; s < std::size(setups); ++s) {
        const Setup& u = setups[s];
        std::vector<std::vector<float>> ir;
        for (int c = 0; c < u.irs; ++c) {
            ir.push_back(noise(1, u.length, 40 + static_cast<unsigned>(c))[0]);
            for (int k = 0; k < u.length; ++k)
                ir.back()[k] *= std::exp(-3.0f * static_cast<float>(k) / static_cast<float>(u.length));
        }
        std::vector<const float*> ch;
        for (const auto& v : ir)
            ch.push_back(v.data());
        Convolver conv;
        ASSERT_EQ(conv.init(2, u.irs, 2, u.block, u.routing, u.length, ch.data(), u.sse, true, u.latency), 0);
        const int frames = u.length + 3 * kTail;
        const auto x = noise(2, frames, 7);
        std::vector<float> y0(frames), y1(frames);
        size_t next = 0;
        for (int pos = 0; pos < frames;) {
            int n = u.hostBlocks.empty() ? u.block : u.hostBlocks[next++ % u.hostBlocks.size()];
            n = std::min(n, frames - pos);
            float* in[2] = {const_cast<float*>(x[0].data()) + pos, const_cast<float*>(x[1].data()) + pos};
            float* out[2] = {y0.data() + pos, y1.data() + pos};
            conv.process(true, n, in, out);
            pos += n;
        }
        uint64_t hash = 1469598103934665603ull; // FNV-1a over the output bits
        for (const auto* y : {&y0, &y1})
            for (float v : *y) {
                uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                for (int byte = 0; byte < 4; ++byte) {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
        EXPECT_EQ(hash, u.fingerprint) << "set-up " << s;
    }
}

} // namespace
