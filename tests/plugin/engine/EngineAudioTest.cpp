// The audio paths of the four modes: dry latency, replacing and accumulating, in-place
// buffers, the input switches, long host blocks, the convolver wiring and the reverb tail.
#include "EngineTestAccess.h"
#include "ModelStore.h"
#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Access = ReverbEngineTestAccess;

// The generator is seeded per call and draws left before right for each index, so equal arguments
// give equal buffers within a run. Tests that feed two engines, or one engine twice, depend on
// that repeatability. The two sides get different values, which lets a swap of left and right show
// up.
StereoBuffer noise(size_t n, unsigned seed, float amplitude = 0.5f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    StereoBuffer b(n);
    for (size_t i = 0; i < n; ++i) {
        b.left[i] = d(rng);
        b.right[i] = d(rng);
    }
    return b;
}

// Sum of squares over the half-open range from..to, clipped at the end of x. A range that starts
// past the end gives 0. The sum is kept in double because the tail windows add up tens of
// thousands of tiny squares.
double energy(const std::vector<float>& x, size_t from, size_t to) {
    double e = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

// Gives 0 for an empty vector. A NaN sample compares false inside std::max and leaves the maximum
// as it was, so finiteness needs its own check, as in the tail test.
float maxAbs(const std::vector<float>& x) {
    float m = 0.0f;
    for (float v : x)
        m = std::max(m, std::fabs(v));
    return m;
}

// One row pairs a processing mode with a latency mode and the dry delay, in samples, that the pair
// must give. The name becomes the suffix of the generated test.
struct LatencyCase {
    const char* name;
    int mode;
    int latencyMode;
    int delay;
};

// The delay follows the latency mode and not the processing mode: mode 3 appears with 0, 2048 and
// 8192, and mode 0 with both 0 and 8192.
const LatencyCase kLatencies[] = {
    {"Mode0Latency0", 0, 0, 0},    {"Mode1Latency1", 1, 1, 2048}, {"Mode2Latency2", 2, 2, 8192},
    {"Mode3Latency0", 3, 0, 0},    {"Mode3Latency1", 3, 1, 2048}, {"Mode3Latency2", 3, 2, 8192},
    {"Mode0Latency2", 0, 2, 8192},
};

class DryPath : public ::testing::TestWithParam<LatencyCase> {};

// The engine is built by hand so that block size, latency mode and parameters are in place before
// resume(true) carries out the mode change. By the first block the fades are complete, so the
// comparison can start at sample 0.
TEST_P(DryPath, IsTheInputDelayedByTheLatencyAndScaledByInput) {
    const LatencyCase& c = GetParam();
    auto e = std::make_unique<ReverbEngine>();
    e->setBlockSize(256);
    e->setLatencyMode(c.latencyMode);
    // Parameter 6 carries the mode in steps of one eighth: mode 3 is sent as 0.375.
    e->setParameter(6, c.mode / 8.0f);
    e->setParameter(3, 0.0f); // dry only
    // With parameter 3 at 0 the dry gain is 1, so the factor 0.5 expected below comes from
    // parameter 0 alone.
    e->setParameter(0, 0.5f);
    e->resume(true);
    const StereoBuffer in = noise(20000, 7);
    const StereoBuffer out = runEngine(*e, in, 256);
    for (size_t i = 0; i < in.size(); ++i) {
        // The index test must come before the subtraction, which is unsigned and would wrap for
        // the first samples. With a delay of 2048, outputs 0 to 2047 must be silent and output
        // 2048 must be half of input 0. With 8192, 11808 of the 20000 samples still carry signal.
        const float l = i >= static_cast<size_t>(c.delay) ? 0.5f * in.left[i - c.delay] : 0.0f;
        const float r = i >= static_cast<size_t>(c.delay) ? 0.5f * in.right[i - c.delay] : 0.0f;
        ASSERT_NEAR(out.left[i], l, 2e-6) << i;
        ASSERT_NEAR(out.right[i], r, 2e-6) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Latencies, DryPath, ::testing::ValuesIn(kLatencies),
                         [](const auto& info) { return std::string(info.param.name); });

class EveryMode : public ::testing::TestWithParam<int> {};

// Processing advances the engine's state, so one engine cannot serve both calls. Two engines with
// the same setup get the same blocks, one replacing and one accumulating, and must stay in step
// for all 32 blocks.
TEST_P(EveryMode, AccumulatingAddsWhatReplacingWrites) {
    const int mode = GetParam();
    auto a = makeEngine(48000.0f, 128, mode);
    auto b = makeEngine(48000.0f, 128, mode);
    const StereoBuffer in = noise(4096, 3);
    for (size_t pos = 0; pos < in.size(); pos += 128) {
        float* ins[2] = {const_cast<float*>(in.left.data() + pos), const_cast<float*>(in.right.data() + pos)};
        // The start values tell the two ways of writing apart. If the replacing call added to its
        // buffer, rl would hold 9 plus the signal; if the accumulating call overwrote, al minus
        // 0.25 would be off by 0.25. The opposite signs also separate left from right.
        std::vector<float> rl(128, 9.0f), rr(128, 9.0f), al(128, 0.25f), ar(128, -0.25f);
        float* r[2] = {rl.data(), rr.data()};
        float* acc[2] = {al.data(), ar.data()};
        a->process(ins, r, 128, true);
        b->process(ins, acc, 128, false);
        for (int i = 0; i < 128; ++i) {
            ASSERT_NEAR(al[i] - 0.25f, rl[i], 1e-6);
            ASSERT_NEAR(ar[i] + 0.25f, rr[i], 1e-6);
        }
    }
}

// The comparison is exact, not approximate: both engines do the same arithmetic on the same block
// boundaries, so sharing the buffers may not change a single bit.
TEST_P(EveryMode, InPlaceBuffersGiveTheSameOutput) {
    const int mode = GetParam();
    auto a = makeEngine(44100.0f, 200, mode);
    auto b = makeEngine(44100.0f, 200, mode);
    const StereoBuffer in = noise(3000, 11);
    const StereoBuffer separate = runEngine(*a, in, 200);
    StereoBuffer shared = in;
    for (size_t pos = 0; pos < shared.size(); pos += 200) {
        const int n = static_cast<int>(std::min<size_t>(200, shared.size() - pos));
        // Input and output point to the same samples, so the engine has to take what it needs from
        // the input before it writes there. This holds for the dry path as well as for the reverb.
        float* io[2] = {shared.left.data() + pos, shared.right.data() + pos};
        b->process(io, io, n, true);
    }
    EXPECT_EQ(shared.left, separate.left);
    EXPECT_EQ(shared.right, separate.right);
}

// Engine a gets host blocks of 1000 samples with a block size of 256, engine b gets the same
// samples already cut up. Equal output, bit for bit, means the engine does the same cutting
// itself.
TEST_P(EveryMode, LongHostBlocksRunInPiecesOfTheBlockSize) {
    const int mode = GetParam();
    auto a = makeEngine(44100.0f, 256, mode);
    auto b = makeEngine(44100.0f, 256, mode);
    const StereoBuffer in = noise(1000 * 4, 5);
    StereoBuffer whole(in.size());
    for (size_t pos = 0; pos < in.size(); pos += 1000) {
        float* ins[2] = {const_cast<float*>(in.left.data() + pos), const_cast<float*>(in.right.data() + pos)};
        float* outs[2] = {whole.left.data() + pos, whole.right.data() + pos};
        a->process(ins, outs, 1000, true);
    }
    StereoBuffer pieces(in.size());
    for (size_t pos = 0; pos < in.size(); pos += 1000) {
        for (int off = 0; off < 1000; off += 256) {
            // Each host block is cut into 256, 256, 256 and 232 samples. The cutting restarts at
            // every 1000, because the engine cannot carry a piece over from one process call to
            // the next; cutting the whole signal by 256 would give other boundaries.
            const int n = std::min(256, 1000 - off);
            float* ins[2] = {const_cast<float*>(in.left.data() + pos + off),
                             const_cast<float*>(in.right.data() + pos + off)};
            float* outs[2] = {pieces.left.data() + pos + off, pieces.right.data() + pos + off};
            b->process(ins, outs, n, true);
        }
    }
    EXPECT_EQ(whole.left, pieces.left);
    EXPECT_EQ(whole.right, pieces.right);
}

// The signal is on the right side alone. With parameter 112 on, both outputs take the silent left
// input and must be silent. With it off again, the same engine must let the right input through,
// which shows that the silence came from the switch.
TEST_P(EveryMode, InputMonoToAllIgnoresTheRightInput) {
    const int mode = GetParam();
    auto e = makeEngine(44100.0f, 256, mode);
    e->setParameter(112, 1.0f);
    StereoBuffer in = noise(8192, 9);
    std::fill(in.left.begin(), in.left.end(), 0.0f);
    const StereoBuffer out = runEngine(*e, in, 256);
    // The limit is 1e-6 and not zero because the engine adds a small offset of 1e-8 to its input,
    // which passes through the dry and wet paths.
    EXPECT_LT(maxAbs(out.left), 1e-6f);
    EXPECT_LT(maxAbs(out.right), 1e-6f);
    e->setParameter(112, 0.0f);
    const StereoBuffer out2 = runEngine(*e, in, 256);
    EXPECT_GT(maxAbs(out2.right), 0.01f);
}

TEST_P(EveryMode, InputMuteLeavesOnlyTheOffset) {
    const int mode = GetParam();
    auto e = makeEngine(44100.0f, 256, mode);
    // Parameter 111 is the mute. It acts on the input of both the dry and the wet path, so neither
    // may carry the noise.
    e->setParameter(111, 1.0f);
    const StereoBuffer out = runEngine(*e, noise(8192, 13), 256);
    EXPECT_LT(maxAbs(out.left), 1e-6f);
    EXPECT_LT(maxAbs(out.right), 1e-6f);
}

// A length of zero, a negative length and a null input array must each return before anything is
// written. Replacing is on in all three calls, so even the zeroing of outputs would destroy the 3s
// and 4s.
TEST_P(EveryMode, EmptyBlocksAreIgnored) {
    auto e = makeEngine(44100.0f, 256, GetParam());
    std::vector<float> l(16, 3.0f), r(16, 4.0f);
    float* io[2] = {l.data(), r.data()};
    e->process(io, io, 0, true);
    e->process(io, io, -7, true);
    e->process(nullptr, io, 16, true);
    EXPECT_EQ(l, std::vector<float>(16, 3.0f));
    EXPECT_EQ(r, std::vector<float>(16, 4.0f));
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryMode, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

// No impulse response is loaded, so mode 0 has no wet signal to add and the output reduces to one
// gain on the input.
TEST(ModeZero, WithoutAConvolverOnlyTheDrySignalPlays) {
    auto e = makeEngine(44100.0f, 256, 0);
    EXPECT_FALSE(e->isConvolverActive());
    const StereoBuffer in = noise(4096, 17);
    const StereoBuffer out = runEngine(*e, in, 256);
    // The gain is read from the engine instead of being written as a number, so the test does not
    // depend on the curve behind parameter 3. The expected value adds the 1e-8 input offset before
    // the gain, in the order the engine applies them.
    const float dry = Access::dryGain(*e);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_NEAR(out.left[i], (in.left[i] + 1e-8f) * dry, 1e-7);
        ASSERT_NEAR(out.right[i], (in.right[i] + 1e-8f) * dry, 1e-7);
    }
}

TEST(WetBalance, ERTailBalChoosesBetweenTheConvolverAndTheAlgorithmicPart) {
    // Without an impulse response the convolver part is silent, so the balance end that plays
    // only the convolver leaves nothing, the other end the network or the reflections.
    struct Case {
        int mode;
        float balance;
        // True at the balance end where the convolver plays alone. That end is 0 in mode 1 but 1
        // in mode 2, so the four rows check both ends in both modes and would notice a reversed
        // direction.
        bool silent;
    } cases[] = {{1, 0.0f, true}, {1, 1.0f, false}, {2, 1.0f, true}, {2, 0.0f, false}};
    const StereoBuffer in = noise(8192, 41);
    for (const Case& c : cases) {
        auto e = makeEngine(44100.0f, 256, c.mode);
        e->setParameter(3, 1.0f); // wet only
        e->setParameter(5, c.balance);
        const StereoBuffer out = runEngine(*e, in, 256);
        const float peak = std::max(maxAbs(out.left), maxAbs(out.right));
        if (c.silent)
            EXPECT_LT(peak, 1e-6f) << "mode " << c.mode << " balance " << c.balance;
        else
            EXPECT_GT(peak, 1e-3f) << "mode " << c.mode << " balance " << c.balance;
    }
}

// A click at sample 0 is played wet only with a latency of 2048 samples. The wet signal has to
// wait as long as the dry one, or the reverb would sound ahead of the direct signal.
TEST(ModeThree, TheReverbKeepsTheReportedLatency) {
    auto e = std::make_unique<ReverbEngine>();
    e->setBlockSize(512);
    e->setLatencyMode(1);
    e->setParameter(6, 3.0f / 8.0f);
    e->setParameter(3, 1.0f); // wet only
    e->resume(true);
    StereoBuffer in(8192);
    in.left[0] = 1.0f;
    in.right[0] = 1.0f;
    const StereoBuffer out = runEngine(*e, in, 512);
    // The split lies at the latency: samples 0 to 2047 fill four blocks of 512 and must be silent,
    // and the reverb must appear somewhere after them.
    std::vector<float> before(out.left.begin(), out.left.begin() + 2048);
    std::vector<float> after(out.left.begin() + 2048, out.left.end());
    EXPECT_LT(maxAbs(before), 1e-6f);
    EXPECT_GT(maxAbs(after), 1e-3f);
}

TEST(ModeOutOfRange, ZeroesWhenReplacingAndLeavesAccumulatedOutputs) {
    auto e = makeEngine(44100.0f, 256, 3);
    // Mode 7 is written straight into the engine, since parameter 6 ignores numbers that are not a
    // mode and could not bring it into this state.
    Access::setRevModeDirect(*e, 7);
    std::vector<float> inL(64, 0.5f), inR(64, 0.5f), l(64, 3.0f), r(64, 4.0f);
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {l.data(), r.data()};
    // The accumulating call goes first, while the outputs still hold their start values. After the
    // replacing call they are zero and could no longer show whether accumulating left them alone.
    e->process(ins, outs, 64, false);
    EXPECT_EQ(l, std::vector<float>(64, 3.0f));
    e->process(ins, outs, 64, true);
    EXPECT_EQ(l, std::vector<float>(64, 0.0f));
    EXPECT_EQ(r, std::vector<float>(64, 0.0f));
}

TEST(ModeThree, AClickGivesADecayingStereoTail) {
    const float rate = 44100.0f;
    auto e = makeEngine(rate, 512, 3);
    e->setParameter(3, 1.0f); // wet only
    // Four seconds at 44.1 kHz are 176400 samples, enough to hold the last window, which ends at
    // 3.5 s.
    StereoBuffer in(static_cast<size_t>(rate * 4));
    in.left[100] = 1.0f;
    in.right[100] = 1.0f;
    const StereoBuffer out = runEngine(*e, in, 512);
    // Turns seconds into a sample index, for example 1.5 s into 66150.
    const auto at = [rate](double s) { return static_cast<size_t>(s * rate); };
    // The early window starts at 0.05 s, well after the click at sample 100 (about 2.3 ms). It is
    // slightly shorter than the later windows, 0.45 s against 0.5 s, so the decay limits below are
    // not met just because a later window is smaller.
    const double early = energy(out.left, at(0.05), at(0.5)) + energy(out.right, at(0.05), at(0.5));
    const double middle = energy(out.left, at(1.0), at(1.5)) + energy(out.right, at(1.0), at(1.5));
    const double late = energy(out.left, at(3.0), at(3.5)) + energy(out.right, at(3.0), at(3.5));
    EXPECT_GT(early, 1e-3);          // clearly audible
    EXPECT_GT(middle, early * 1e-4); // a tail, not just the reflections
    EXPECT_LT(middle, early * 0.5);  // decaying
    EXPECT_LT(late, middle * 0.5);
    for (float v : out.left)
        ASSERT_TRUE(std::isfinite(v));
    // Stereo: the two sides are different signals.
    double cross = 0.0;
    // Correlation of the two sides without any shift. Divided by the root of the two energies it
    // lies between 0 and 1 in size: identical, scaled or inverted sides give 1, unrelated sides
    // come close to 0. The limit of 0.9 therefore rejects a mono tail.
    for (size_t i = at(0.05); i < at(1.0); ++i)
        cross += static_cast<double>(out.left[i]) * out.right[i];
    const double el = energy(out.left, at(0.05), at(1.0));
    const double er = energy(out.right, at(0.05), at(1.0));
    EXPECT_GT(el, 0.0);
    EXPECT_GT(er, 0.0);
    EXPECT_LT(std::fabs(cross) / std::sqrt(el * er), 0.9);
}

// Each case builds a fresh engine with the common setup, changes one parameter and compares the
// output with the reference. Starting afresh keeps one case from colouring the next. Id 6 is left
// out because it would request another mode.
TEST(ModeThree, EveryParameterDrivesTheSound) {
    const StereoBuffer in = noise(24000, 21);
    // EQ on with every band away from 0 dB, so that the band frequencies, Qs and switches act.
    const auto setUp = [] {
        auto e = makeEngine(44100.0f, 512, 3);
        e->setParameter(59, 1.0f);
        e->setParameter(7, 0.2f);
        e->setParameter(46, 0.8f);
        e->setParameter(48, 0.8f);
        e->setParameter(51, 0.2f);
        e->setParameter(54, 0.7f);
        return e;
    };
    auto reference = setUp();
    const StereoBuffer base = runEngine(*reference, in, 512);
    struct Case {
        int id;
        // Has to differ from the value that setUp or the default already gives, or the outputs
        // would match and the case would fail. Id 48, for example, goes from 0.8 to 0, and id 59
        // switches the equaliser off.
        float value;
    } cases[] = {{0, 0.5f},  {1, 0.0f},  {2, 1.0f},  {3, 0.2f},  {4, 0.3f},   {5, 0.1f},
                 {7, 0.5f},  {8, 0.3f},  {9, 0.2f},  {10, 0.3f}, {11, 0.3f},  {12, 0.8f},
                 {13, 0.9f}, {14, 0.1f}, {15, 0.9f}, {16, 0.1f}, {17, 0.9f},  {18, 0.2f},
                 {45, 0.5f}, {46, 1.0f}, {47, 0.5f}, {48, 0.0f}, {49, 0.8f},  {50, 0.3f},
                 {51, 1.0f}, {52, 0.9f}, {53, 0.5f}, {54, 0.0f}, {55, 0.0f},  {56, 0.0f},
                 {57, 0.0f}, {58, 0.0f}, {59, 0.0f}, {60, 0.4f}, {111, 1.0f}, {112, 1.0f}};
    for (const Case& c : cases) {
        auto e = setUp();
        e->setParameter(c.id, c.value);
        const StereoBuffer out = runEngine(*e, in, 512);
        double diff = 0.0;
        // The absolute differences of both sides are summed over the whole run, so a small change
        // counts without needing a large peak. Equal engines give exactly 0, and anything above
        // 1e-3 counts as an effect.
        for (size_t i = 0; i < out.size(); ++i)
            diff += std::fabs(out.left[i] - base.left[i]) + std::fabs(out.right[i] - base.right[i]);
        EXPECT_GT(diff, 1e-3) << "id " << c.id;
    }
}

// channels is the number of impulse response channels: 2 gives one per side, 4 gives true stereo
// with a response for each path from an input to an output.
struct ConvolverCase {
    const char* name;
    int channels;
    int latencyMode;
    int blockSize;
};

const ConvolverCase kConvolverCases[] = {
    {"StereoNoLatency", 2, 0, 256},
    {"TrueStereoNoLatency", 4, 0, 512},
    {"StereoLatency2048", 2, 1, 256},
};

class ModeZeroConvolver : public ::testing::TestWithParam<ConvolverCase> {};

// Compares the convolver's own input and output buffers with a direct convolution. Tapping the
// engine there keeps the dry signal, the gains and the fades out of the comparison.
TEST_P(ModeZeroConvolver, PlaysTheConvolutionOfItsInputWithTheRenderedResponse) {
    const ConvolverCase& c = GetParam();
    const int irLength = 6000;
    TestIR ir(c.channels, irLength, 44100);
    auto e = std::make_unique<ReverbEngine>();
    e->setBlockSize(c.blockSize);
    e->setLatencyMode(c.latencyMode);
    ASSERT_TRUE(e->loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), false, false, 1.0f, 0));
    e->resume(true);
    ASSERT_EQ(e->getRevMode(), 0);
    ASSERT_TRUE(e->isConvolverActive());
    EXPECT_FLOAT_EQ(e->getIRGain(), 0.5f);
    // Length and samples come from the engine's rendered copy, not from the loaded response, so
    // whatever rendering does to the response is part of the reference too.
    const int len = Access::renderLen(*e);
    ASSERT_GT(len, 0);
    std::vector<std::vector<double>> response(c.channels);
    for (int k = 0; k < c.channels; ++k) {
        response[k].assign(Access::rendered(*e, k), Access::rendered(*e, k) + len);
        // A silent response would make engine and reference agree on zeros and prove nothing.
        ASSERT_GT(energy(std::vector<float>(response[k].begin(), response[k].end()), 0, len), 0.0);
    }
    const int latency = c.latencyMode == 0 ? 0 : 2048;
    // Blocks of 512 give 16 x 512 = 8192 samples, blocks of 256 give 40 x 256 = 10240. In the case
    // with latency, 8192 of those are left after the 2048 samples of delay. The direct convolution
    // is slow, which speaks against much longer input.
    const StereoBuffer in = noise(static_cast<size_t>(c.blockSize) * (c.blockSize >= 512 ? 16 : 40), 23);
    std::vector<double> convInL, convInR;
    std::vector<double> convOutL, convOutR;
    for (size_t pos = 0; pos < in.size(); pos += c.blockSize) {
        StereoBuffer out(c.blockSize);
        float* ins[2] = {const_cast<float*>(in.left.data() + pos), const_cast<float*>(in.right.data() + pos)};
        float* outs[2] = {out.left.data(), out.right.data()};
        e->process(ins, outs, c.blockSize, true);
        for (int i = 0; i < c.blockSize; ++i) {
            // The two buffers are read from index 0 after every call, as they hold the block just
            // processed. They have to be collected before the next call overwrites them.
            convInL.push_back(Access::convIn(*e, 0)[i]);
            convInR.push_back(Access::convIn(*e, 1)[i]);
            convOutL.push_back(Access::convOut(*e, 0)[i]);
            convOutR.push_back(Access::convOut(*e, 1)[i]);
        }
    }
    // The reference: a direct double-precision convolution (true stereo: LL, LR, RL, RR).
    double worst = 0.0, peak = 0.0;
    for (size_t t = 0; t < convOutL.size(); ++t) {
        double l = 0.0, r = 0.0;
        if (t >= static_cast<size_t>(latency)) {
            const size_t u = t - latency;
            // Both limits are needed: j may not pass u, or the unsigned u - j would wrap, and it
            // may not pass the rendered length. At u = 2, three products are summed: input 2 with
            // tap 0, input 1 with tap 1 and input 0 with tap 2.
            for (size_t j = 0; j <= u && j < static_cast<size_t>(len); ++j) {
                if (c.channels == 2) {
                    l += convInL[u - j] * response[0][j];
                    r += convInR[u - j] * response[1][j];
                } else {
                    // Each output mixes both inputs. Responses 0 and 1 carry the left input to
                    // left and right, responses 2 and 3 the right input to left and right, so
                    // swapping 1 and 2 would cross the channels.
                    l += convInL[u - j] * response[0][j] + convInR[u - j] * response[2][j];
                    r += convInL[u - j] * response[1][j] + convInR[u - j] * response[3][j];
                }
            }
        }
        worst = std::max({worst, std::fabs(convOutL[t] - l), std::fabs(convOutR[t] - r)});
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
    }
    EXPECT_GT(peak, 1e-3);
    // The allowed error grows with the signal but does not fall below 1e-4: a peak of 5 allows
    // 5e-4, a peak of 0.3 still 1e-4. The peak check before it rules out a match between two
    // silent signals.
    EXPECT_LT(worst, 1e-4 * std::max(1.0, peak));
}

INSTANTIATE_TEST_SUITE_P(Setups, ModeZeroConvolver, ::testing::ValuesIn(kConvolverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The convolver may not be reinitialised while an audio block could still be using it. Switch
// therefore turns it off and waits until a block has run without it; the test plays both threads
// by hand to hold the engine at that point.
TEST(ModeChange, TheConvolverIsReinitialisedOnlyAfterABlockWithoutIt) {
    TestIR ir(2, 4000, 44100);
    auto e = std::make_unique<ReverbEngine>();
    e->setBlockSize(256);
    ASSERT_TRUE(e->loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), false, false, 1.0f, 0));
    e->resume(true);
    ASSERT_TRUE(e->isConvolverActive());
    const StereoBuffer block = noise(256, 2);
    // One block with the convolver sets the mark that Switch later has to see cleared.
    runEngine(*e, block, 256);
    EXPECT_TRUE(Access::convolverSeenActive(*e));

    e->setParameter(6, 2.0f / 8.0f);
    for (int i = 0; i < 1000 && e->getState() != EngineState::Switch; ++i) {
        e->idle(false);
        // No block runs once Switch is reached, so the last block seen by the engine is still one
        // that used the convolver.
        if (e->getState() != EngineState::Switch)
            runEngine(*e, block, 256);
    }
    ASSERT_EQ(e->getState(), EngineState::Switch);
    EXPECT_FALSE(e->isConvolverActive());
    e->idle(false);
    e->idle(false);
    // The last block still ran the convolver: Switch waits.
    EXPECT_EQ(e->getState(), EngineState::Switch);
    EXPECT_EQ(e->getRevMode(), 2);
    EXPECT_FALSE(e->isConvolverActive());
    // This block finds the convolver inactive and clears the mark. The next idle step may then
    // reinitialise it and go on to FadeIn.
    runEngine(*e, block, 256);
    EXPECT_FALSE(Access::convolverSeenActive(*e));
    e->idle(false);
    EXPECT_EQ(e->getState(), EngineState::FadeIn);
    EXPECT_TRUE(e->isConvolverActive());
    // Audio and idle steps alternate because the fade-in advances with the blocks. The limit of
    // 1000 ends the loop if the change never completes.
    for (int i = 0; i < 1000 && e->isBusy(); ++i) {
        runEngine(*e, block, 256);
        e->idle(false);
    }
    EXPECT_FALSE(e->isBusy());
    EXPECT_EQ(Access::wetFade(*e).current, 1.0f);
}

// Parameter 104 sets the import gain and parameter 100 tells the engine that the imported response
// plays. The gain must stay stored without effect until 100 is on, and then apply without being
// sent again.
TEST(ImpulseResponse, ImportGainActsWhileTheImportedResponsePlays) {
    TestIR ir(2, 2000, 48000);
    auto e = std::make_unique<ReverbEngine>();
    e->setSampleRate(48000.0f);
    e->setBlockSize(256);
    ASSERT_TRUE(e->loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), false, false, 1.0f, 0));
    e->resume(true);
    EXPECT_FLOAT_EQ(e->getIRGain(), 0.5f);
    e->setParameter(104, 1.0f); // +24 dB, but only for an imported response
    EXPECT_FLOAT_EQ(e->getIRGain(), 0.5f);
    e->setParameter(100, 1.0f);
    // 24 dB is a factor of 10^1.2, about 15.85, so the gain of 0.5 rises to about 7.92. The middle
    // position, 0.5, is 0 dB and brings back 0.5.
    EXPECT_NEAR(e->getIRGain(), 0.5f * std::pow(10.0f, 24.0f / 20.0f), 1e-4);
    e->setParameter(104, 0.5f);
    EXPECT_FLOAT_EQ(e->getIRGain(), 0.5f);
}

TEST(ModeThree, TheEqualiserIsFlatWhileTheImportedResponsePlays) {
    const StereoBuffer in = noise(8192, 31);
    auto flat = makeEngine(44100.0f, 256, 3);
    const StereoBuffer reference = runEngine(*flat, in, 256);
    auto e = makeEngine(44100.0f, 256, 3);
    e->setParameter(59, 1.0f);
    e->setParameter(46, 1.0f);
    e->setParameter(54, 0.0f);
    // Parameter 100 overrides the equaliser settings made just before. The output must equal that
    // of an engine that never had them, bit for bit.
    e->setParameter(100, 1.0f);
    const StereoBuffer out = runEngine(*e, in, 256);
    EXPECT_EQ(out.left, reference.left);
    EXPECT_EQ(out.right, reference.right);
    e->setParameter(100, 0.0f);
    // Both engines have processed the same noise once and do so a second time here, so their
    // reverb states match and the difference comes from the equaliser alone.
    const StereoBuffer boosted = runEngine(*e, in, 256);
    EXPECT_NE(boosted.left, runEngine(*flat, in, 256).left);
}

TEST(ImpulseResponse, UnsupportedCountsAndModesBeyondThree) {
    TestIR ir(2, 1000, 44100);
    ReverbEngine e;
    e.resume(true);
    // Three channels are neither stereo nor true stereo. The load must be refused and may not
    // leave a mode change pending.
    ir.summary.entryCount = 3;
    EXPECT_FALSE(e.loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), false, false, 1.0f, 0));
    EXPECT_FALSE(e.isBusy());
    ir.summary.entryCount = 2;
    // A mode number beyond the modes keeps the mode being played.
    e.setParameter(6, 2.0f / 8.0f);
    // Carries out the pending change to mode 2, so that the next load, asking for mode 5, has a
    // played mode to keep.
    for (int i = 0; i < 20; ++i)
        e.idle(true);
    EXPECT_TRUE(e.loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), false, false, 1.0f, 5));
    EXPECT_EQ(e.getRequestedMode(), 2);
    EXPECT_TRUE(e.isIRLoaded());
    // A start index beyond the channels is kept inside them.
    ir.summary.minPeakIndex = 5000;
    EXPECT_TRUE(e.loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), false, true, 1.0f, 0));
    EXPECT_FALSE(e.isIRLoaded());
    // An entry count of 0 is accepted with null pointers and leaves the engine without a response.
    ir.summary.entryCount = 0;
    EXPECT_TRUE(e.loadIR(nullptr, ir.summary, nullptr, false, false, 1.0f, 0));
    EXPECT_FALSE(e.isIRLoaded());
    for (int i = 0; i < 20; ++i)
        e.idle(true);
    EXPECT_FALSE(e.isBusy());
    EXPECT_FALSE(e.isConvolverActive());
}

} // namespace

// The first rendered sample that is not silent.
static int firstSound(const ReverbEngine& e, int k) {
    const float* r = ReverbEngineTestAccess::rendered(e, k);
    for (int i = 0; i < ReverbEngineTestAccess::renderLen(e); ++i)
        if (std::fabs(r[i]) > 1e-9f)
            return i;
    // A silent response gives -1, which is far from the expected starts and fails the comparison
    // instead of passing as an early sound.
    return -1;
}

TEST(ImpulseResponse, DirectSoundCutFollowsTheStartAndTheRate) {
    // The analysed direct sound ends at sample 2000 of the channel; removing the silence
    // starts the copy at sample 1000, so 1000 samples of direct sound remain to be cut, and
    // at 96 kHz those are 1000 x 96000 / 44100 engine samples.
    TestIR ir(2, 20000, 44100);
    ir.summary.minPeakIndex = 1000;
    for (ModelChannelEntry& entry : ir.entries)
        entry.directEnd = 2000;
    auto e = makeEngine(44100.0f, 256, 0);
    ASSERT_TRUE(e->loadIR(ir.pointers.data(), ir.summary, ir.entries.data(), true, true, 1.0f, 0));
    // The condition on i forces at least one idle step, even if the engine does not report itself
    // busy right after the load.
    for (int i = 0; i < 20 && (e->isBusy() || i == 0); ++i)
        e->idle(true);
    ASSERT_GT(ReverbEngineTestAccess::renderLen(*e), 0);
    const int at44 = firstSound(*e, 0);
    EXPECT_NEAR(at44, 1000, 2);
    // The rate is changed between suspend and resume(true), which renders the response again at
    // the new rate before returning. The cut has to be scaled along with it.
    e->suspend();
    e->setSampleRate(96000.0f);
    e->resume(true);
    ASSERT_GT(ReverbEngineTestAccess::renderLen(*e), 0);
    // The integer division gives 2176. The 3 samples of tolerance cover rounding and the
    // resampling around the edge.
    EXPECT_NEAR(firstSound(*e, 0), 1000 * 96000 / 44100, 3);
}
