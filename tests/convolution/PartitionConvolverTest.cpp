/*
 * Checks the partitioned convolution stage against sums computed directly in double precision, and
 * its sizes, routes and refusals against fixed numbers. A stage gets its response length first,
 * then the responses, then samples. It can be driven in two manners: process delays its output by
 * the FFT length, while processBlock answers without delay and reports through partial whether it
 * stopped inside a partition.
 */
#include "PartitionConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(PartitionConvolver, SizesFollowTheExponentAndCoverage) {
    // With -1 the partition is half the FFT, 2^14 / 2 = 8192 samples, while the latency is the
    // whole FFT. A response of 100000 samples then needs 13 partitions, since 12 cover only 98304.
    PartitionConvolver tail(14, 2, 2, 2, -1, 2, true);
    EXPECT_EQ(tail.latency(), 16384);
    EXPECT_EQ(tail.partitionLength(), 8192);
    EXPECT_TRUE(tail.isInactive()); // until it is given samples
    ASSERT_TRUE(tail.setIRLength(100000));
    EXPECT_EQ(tail.partitionCount(), 13);
    EXPECT_EQ(tail.irCoverage(), 100000);
    EXPECT_FALSE(tail.isInactive());
    ASSERT_TRUE(tail.setIRLength(0));
    EXPECT_TRUE(tail.isInactive());
    // An explicit partition length replaces the half-FFT default but leaves the latency at 2^11.
    PartitionConvolver head(11, 2, 2, 2, 1000, 2, true);
    EXPECT_EQ(head.partitionLength(), 1000);
    EXPECT_EQ(head.latency(), 2048);
}

// In the mode 3 rows, response j comes from input j / 2, wrapped to the inputs present, and goes
// to output j % 2. With one input, response 2 therefore reads input 0 and feeds output 0.
TEST(PartitionConvolver, RoutingTables) {
    struct Row {
        const char* name;
        int inputs, irs, outputs, mode;
        std::vector<std::vector<int>> routes; // {input, ir, output}
    } rows[] = {
        {"mode 0", 2, 2, 2, 0, {{0, 0, 0}}},
        {"mode 1, two outputs, four responses", 2, 4, 2, 1, {{0, 0, 0}, {0, 1, 1}}},
        {"mode 2", 2, 2, 2, 2, {{0, 0, 0}, {1, 1, 1}}},
        {"mode 2, input beyond the responses uses response 0", 3, 2, 3, 2, {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}},
        {"mode 3, true stereo", 2, 4, 2, 3, {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}},
        {"mode 3, wraps the input", 1, 3, 2, 3, {{0, 0, 0}, {0, 1, 1}, {0, 2, 0}}},
    };
    for (const Row& r : rows) {
        PartitionConvolver stage(9, r.inputs, r.irs, r.outputs, -1, r.mode, true);
        // -1 stands for no route. The 8 by 8 table is larger than the channel counts of the rows,
        // so the stage must also answer -1 for inputs and responses it does not have.
        int expected[8][8];
        for (auto& row : expected)
            for (int& e : row)
                e = -1;
        for (const auto& route : r.routes)
            expected[route[0]][route[1]] = route[2];
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(stage.route(i, j), expected[i][j]) << r.name << " input " << i << " ir " << j;
    }
}

// Spread manner: the output is the convolution delayed by the FFT length, for any call sizes,
// including calls that cross a period end and a single partition (no multiply before the final
// call).
TEST(PartitionConvolver, SpreadMannerLagsByItsFFTLength) {
    // These lengths make 1, 3 and 20 partitions of 256 samples.
    for (int coverage : {256, 700, 5000}) {
        SCOPED_TRACE(coverage);
        const int e = 9, N = 512;
        std::mt19937 rng(coverage);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::vector<float> h(coverage), x(20000);
        for (float& v : h)
            v = d(rng);
        for (float& v : x)
            v = d(rng);
        for (bool sse : {true, false}) {
            PartitionConvolver stage(e, 1, 1, 1, -1, 0, sse);
            ASSERT_TRUE(stage.setIRLength(coverage));
            stage.setIR(0, h.data());
            std::vector<float> y(x.size(), 0.0f);
            // Up to 261 samples, five more than a partition. The generator carries on between the
            // two passes, so the SSE and portable runs see different call sizes.
            std::uniform_int_distribution<int> sizes(1, 256 + 5);
            for (size_t pos = 0; pos < x.size();) {
                const int n = std::min<int>(sizes(rng), static_cast<int>(x.size() - pos));
                float* in[1] = {x.data() + pos};
                float* out[1] = {y.data() + pos};
                stage.process(true, n, in, out);
                pos += n;
            }
            double worst = 0;
            for (size_t t = 0; t < x.size(); ++t) {
                // The index test below needs the signed cast: in size_t, t - N - k would wrap to a
                // huge number for early t and pass the check.
                double ref = 0;
                for (int k = 0; k < coverage; ++k)
                    if (static_cast<long>(t) - N - k >= 0)
                        ref += static_cast<double>(h[k]) * x[t - N - k];
                worst = std::max(worst, std::fabs(ref - y[t]));
            }
            EXPECT_LT(worst, 1e-4) << (sse ? "sse" : "portable");
        }
    }
}

TEST(PartitionConvolver, BlockMannerZeroPadsShortPartitions) {
    // P = 1000 with H = 1024: each piece is padded to 1024 points and the overlap adds previous[1000..].
    const int coverage = 3500;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> h(coverage), x(9000);
    for (float& v : h)
        v = d(rng);
    for (float& v : x)
        v = d(rng);
    PartitionConvolver stage(11, 1, 1, 1, 1000, 0, true);
    ASSERT_TRUE(stage.setIRLength(coverage));
    // 3500 / 1000 rounds up to 4, and the last partition holds only 500 samples of the response.
    EXPECT_EQ(stage.partitionCount(), 4);
    stage.setIR(0, h.data());
    std::vector<float> y(x.size());
    bool partial = true;
    for (size_t pos = 0; pos < x.size(); pos += 1000) {
        float* in[1] = {x.data() + pos};
        float* out[1] = {y.data() + pos};
        stage.processBlock(true, 1000, in, out, &partial);
        EXPECT_FALSE(partial);
    }
    // 37 shares no factor with 1000, so the checked samples fall at varied offsets within a
    // partition.
    for (size_t t = 0; t < x.size(); t += 37) {
        double ref = 0;
        for (int k = 0; k < coverage && k <= static_cast<int>(t); ++k)
            ref += static_cast<double>(h[k]) * x[t - k];
        ASSERT_NEAR(y[t], ref, 1e-4) << t;
    }
    float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    // Nine whole blocks came before, so this call starts on a partition boundary and ends 300
    // samples into the next partition.
    stage.processBlock(true, 1300, in, out, &partial); // 1000 + a piece of 300
    EXPECT_TRUE(partial);
}

// Block manner with pieces shorter than the partition: each call continues the partition the
// last one left, so any split of the input gives the output of whole partitions (within float
// rounding), and partial reports whether the call ended inside a partition.
TEST(PartitionConvolver, BlockMannerContinuesPartialPartitions) {
    for (int coverage : {700, 3500}) {
        SCOPED_TRACE(coverage);
        std::mt19937 rng(coverage);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::vector<float> h0(coverage), h1(coverage), x0(12000), x1(12000);
        for (auto* v : {&h0, &h1, &x0, &x1})
            for (float& s : *v)
                s = d(rng);
        const float* irs[2] = {h0.data(), h1.data()};
        // Builds a fresh stage for each split, so no state passes between runs, and cycles through
        // pieces until the input is used up. Its checks are EXPECT ones because ASSERT returns
        // without a value, which a lambda with a result does not allow.
        auto run = [&](const std::vector<int>& pieces, bool checkPartial) {
            PartitionConvolver stage(11, 2, 2, 2, 1000, 2, true);
            EXPECT_TRUE(stage.setIRLength(coverage));
            for (int j = 0; j < 2; ++j)
                stage.setIR(j, irs[j]);
            std::vector<std::vector<float>> y(2, std::vector<float>(x0.size()));
            size_t pos = 0;
            for (size_t k = 0; pos < x0.size(); ++k) {
                const int n = std::min<int>(pieces[k % pieces.size()], static_cast<int>(x0.size() - pos));
                float* in[2] = {x0.data() + pos, x1.data() + pos};
                float* out[2] = {y[0].data() + pos, y[1].data() + pos};
                bool partial = false;
                stage.processBlock(true, n, in, out, &partial);
                pos += n;
                if (checkPartial) {
                    // Pieces of 2500, 37 and 463 end at 2500, 2537 and 3000, so partial is true,
                    // true and then false.
                    EXPECT_EQ(partial, pos % 1000 != 0) << pos;
                }
            }
            return y;
        };
        const auto whole = run({1000}, false);
        for (const std::vector<int>& pieces : std::vector<std::vector<int>>{
                 {300}, {1}, {999, 1}, {1, 999}, {1700}, {2500, 37, 463}, {64, 1000, 7, 2000, 129}}) {
            const auto y = run(pieces, true);
            for (int o = 0; o < 2; ++o) {
                double worst = 0;
                for (size_t t = 0; t < y[o].size(); ++t)
                    worst = std::max(worst, static_cast<double>(std::fabs(y[o][t] - whole[o][t])));
                // The bound grows with the square root of the response length: about 5.3e-4 for
                // 700 samples and 1.2e-3 for 3500.
                EXPECT_LT(worst, 2e-5 * std::sqrt(static_cast<double>(coverage))) << "pieces from " << pieces[0];
            }
        }
        // Against the direct convolution.
        const auto y = run({300}, false);
        for (size_t t = 0; t < x0.size(); t += 13) {
            double ref = 0;
            // Mode 2 sends input 1 through response 1 to output 1, so x0 and h0 play no part here.
            for (int k = 0; k < coverage && k <= static_cast<int>(t); ++k)
                ref += static_cast<double>(h1[k]) * x1[t - k];
            ASSERT_NEAR(y[1][t], ref, 1e-4) << t;
        }
    }
}

TEST(PartitionConvolver, InactiveStageLeavesOutputsAlone) {
    PartitionConvolver stage(10, 1, 1, 1, -1, 0, true);
    ASSERT_TRUE(stage.setIRLength(0));
    std::vector<float> x(600, 1.0f), y(600, 3.0f);
    float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    stage.process(true, 600, in, out);
    // Starts as true, so the idle stage has to clear it.
    bool partial = true;
    stage.processBlock(true, 600, in, out, &partial);
    EXPECT_FALSE(partial);
    EXPECT_EQ(y[0], 3.0f);
    EXPECT_EQ(y[599], 3.0f);
}

TEST(PartitionConvolver, RefusesMoreThanThePartitionLimit) {
    // A partition length of 1 makes the partition count equal the response length, so one sample
    // over the limit is enough to be refused.
    PartitionConvolver stage(6, 1, 1, 1, 1, 0, true);
    EXPECT_FALSE(stage.setIRLength(PartitionConvolver::kMaxPartitions + 1));
    EXPECT_TRUE(stage.isInactive());
}

} // namespace
