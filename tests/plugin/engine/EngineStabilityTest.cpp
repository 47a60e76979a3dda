// Long runs of noise at every rate, block size and pattern with extreme parameters; no
// allocation in process; the floating-point mode of the audio path; the hand-over between a
// real audio thread and the state machine.
#include "AllocationCounter.h"
#include "DenormalGuard.h"
#include "EngineTestAccess.h"
#include "ModelStore.h"
#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using Access = ReverbEngineTestAccess;

#if defined(__SANITIZE_ADDRESS__)
// The three branches give one constant instead of a macro, so the shortened and the full run
// lengths below are ordinary expressions and both stay compiled in either build.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature test is nested in its own #if because a preprocessor that lacks the macro
// could not parse the call if both conditions shared a line.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Seconds of audio per long run: a minute, shortened in the sanitizer build.
constexpr double kRunSeconds = kSanitized ? 4.0 : 60.0;

// One row of the long-run table. The name becomes part of the test name, so it must be unique and
// made of letters, digits and underscores. The mode is a plain number here and is scaled to a
// parameter value in the test.
struct RunCase {
    const char* name;
    float rate;
    int mode;
    int pattern;   // 0..15
    int blockSize; // 0: varying 1..8192
    int extremes;  // 0 defaults, 1 all parameters at 0, 2 all at 1, 3 random
};

// The rows pair the smallest and largest blocks with different rates. At 192 kHz a minute is
// 11,520,000 samples, or 1407 blocks of 8192; at 48 kHz with one-sample blocks it is 2,880,000
// calls of process.
const RunCase kRuns[] = {
    {"Rate44k1Block512Pattern8", 44100.0f, 3, 8, 512, 0},
    {"Rate48kBlock1Pattern1AllOne", 48000.0f, 3, 1, 1, 2},
    {"Rate96kVaryingPattern15AllZero", 96000.0f, 3, 15, 0, 1},
    {"Rate192kBlock8192Pattern13AllOne", 192000.0f, 3, 13, 8192, 2},
    {"Rate88k2VaryingPattern4Random", 88200.0f, 3, 4, 0, 3},
    {"Mode1Rate44k1Block64AllOne", 44100.0f, 1, 0, 64, 2},
    {"Mode2Rate192kVaryingPattern14AllOne", 192000.0f, 2, 14, 0, 2},
};

// Pushes parameters 0 to 60 to one end or to random values. The generator is drawn from for the
// random case alone, so in the other cases the noise that follows starts at the beginning of the
// seeded sequence.
void applyExtremes(ReverbEngine& e, int extremes, std::mt19937& rng) {
    if (extremes == 0)
        return;
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    // Ids 6 and 7 select mode and pattern. The test sets them itself from the table, so the sweep
    // must leave them alone or the row would run something other than its name says.
    for (int id = 0; id <= 60; ++id) {
        if (id == 6 || id == 7)
            continue;
        e.setParameter(id, extremes == 1 ? 0.0f : extremes == 2 ? 1.0f : d(rng));
    }
    if (extremes == 1)
        e.setParameter(0, 1.0f); // keep some input
}

class LongRun : public ::testing::TestWithParam<RunCase> {};

// Feeds noise to a freshly configured engine and checks each output sample, then feeds silence and
// searches the engine's own memory for denormals. The second part relies on the first having
// filled that memory.
TEST_P(LongRun, StaysFiniteAndBounded) {
    const RunCase& c = GetParam();
    // The seed depends on the row alone (44100 + 8 = 44108 for the first), so a failing run can be
    // repeated with the same noise, parameters and block lengths.
    std::mt19937 rng(static_cast<unsigned>(c.rate) + c.pattern);
    // Rows with varying blocks need buffers and an engine block size for the longest length that
    // can be drawn, 8192.
    const int maxBlock = c.blockSize > 0 ? c.blockSize : 8192;
    auto e = std::make_unique<ReverbEngine>();
    e->setSampleRate(c.rate);
    e->setBlockSize(maxBlock);
    // The mode parameter takes the mode number in eighths, so mode 3 is 0.375. The pattern below
    // goes in twentieths, so pattern 15 is 0.75.
    e->setParameter(6, c.mode / 8.0f);
    applyExtremes(*e, c.extremes, rng);
    e->setParameter(7, c.pattern / 20.0f);
    e->resume(true);

    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_int_distribution<int> length(1, 8192);
    std::vector<float> inL(maxBlock), inR(maxBlock), outL(maxBlock), outR(maxBlock);
    // The loop runs until at least this many samples are done; the last block is not cut, so a run
    // may go past the total by less than one block.
    const long total = static_cast<long>(kRunSeconds * c.rate);
    float peak = 0.0f;
    for (long done = 0; done < total;) {
        const int n = c.blockSize > 0 ? c.blockSize : std::min(length(rng), maxBlock);
        for (int i = 0; i < n; ++i) {
            inL[i] = sample(rng);
            inR[i] = sample(rng);
        }
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        e->process(ins, outs, n, true);
        for (int i = 0; i < n; ++i) {
            // The finite check comes before the peak because a comparison with NaN is false and
            // std::max could pass over it. The assertion ends the run at the first bad sample and
            // reports its position.
            ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "at sample " << done + i;
            peak = std::max({peak, std::fabs(outL[i]), std::fabs(outR[i])});
        }
        done += n;
    }
    // A loose bound, 60 dB above the full-scale input: it is there to catch a feedback loop that
    // grows, not to judge the level.
    EXPECT_LT(peak, 1000.0f);
    // No denormal is left in the delay memory after the noise and a stretch of silence.
    std::fill(inL.begin(), inL.end(), 0.0f);
    std::fill(inR.begin(), inR.end(), 0.0f);
    // Two seconds of silence, rounded up to whole blocks: 88200 samples at 44.1 kHz in blocks of
    // 512 make 173 calls. Decaying tails are what would drift into the denormal range.
    for (long done = 0; done < static_cast<long>(c.rate * 2); done += maxBlock) {
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        e->process(ins, outs, maxBlock, true);
    }
    // Exact zeros are not counted, since fpclassify puts them in another class; a tail may end in
    // zeros but not in subnormal values.
    long subnormals = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < Access::ringMemoryLength(); ++i)
            subnormals += std::fpclassify(Access::ringMemory(*e, ch)[i]) == FP_SUBNORMAL;
    // The index is not called c because that name already refers to the table row.
    for (int c4 = 0; c4 < 4; ++c4)
        for (int i = 0; i < Access::unitMemoryLength(); ++i)
            subnormals += std::fpclassify(Access::unitMemory(*e, c4)[i]) == FP_SUBNORMAL;
    EXPECT_EQ(subnormals, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LongRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// One engine per rate goes through the patterns without a reset, so each pattern after the first
// starts on the memory and tail left by the one before. This covers the switch as well as the
// steady state.
TEST(EngineStability, EveryPatternAtEveryRateStaysBounded) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        auto e = makeEngine(rate, 1024, 3);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        std::vector<float> inL(1024), inR(1024), outL(1024), outR(1024);
        for (int p = 0; p <= 15; ++p) {
            e->setParameter(7, p / 20.0f);
            float peak = 0.0f;
            // Half a second per pattern, rounded down to whole blocks: 23 blocks at 48 kHz, or 4
            // in the sanitizer build.
            for (int b = 0; b < static_cast<int>(rate * (kSanitized ? 0.1f : 0.5f) / 1024); ++b) {
                for (int i = 0; i < 1024; ++i) {
                    inL[i] = sample(rng);
                    inR[i] = sample(rng);
                }
                float* ins[2] = {inL.data(), inR.data()};
                float* outs[2] = {outL.data(), outR.data()};
                e->process(ins, outs, 1024, true);
                for (int i = 0; i < 1024; ++i)
                    peak = std::max({peak, std::fabs(outL[i]), std::fabs(outR[i])});
            }
            EXPECT_TRUE(std::isfinite(peak)) << rate << " pattern " << p;
            // The limit is tighter than in the long runs because the parameters other than mode
            // and pattern stay at their defaults here.
            EXPECT_LT(peak, 100.0f) << rate << " pattern " << p;
        }
    }
}

// Every mode at every latency, modes 0-2 with the convolver playing an impulse response.
TEST(EngineAudioThread, ProcessNeitherAllocatesNorFrees) {
    const TestIR ir(2, 3000, 48000);
    for (int latency = 0; latency <= 2; ++latency) {
        for (int mode = 0; mode < 4; ++mode) {
            auto e = std::make_unique<ReverbEngine>();
            e->setSampleRate(48000.0f);
            e->setBlockSize(512);
            ASSERT_TRUE(e->setLatencyMode(latency));
            e->setParameter(6, mode / 8.0f);
            // The response is loaded before resume, so the first mode change already finds it. The
            // const_cast is needed because loadIR takes float** while the test response is const.
            ASSERT_TRUE(e->loadIR(const_cast<float**>(ir.pointers.data()), ir.summary, ir.entries.data(),
                                  false, false, 1.0f, mode));
            e->resume(true);
            // The mode and the convolver state are asserted first, since a count of zero would
            // prove little if the engine were playing something else. Mode 3 runs without the
            // convolver.
            ASSERT_EQ(e->getRevMode(), mode);
            ASSERT_EQ(e->isConvolverActive(), mode != 3) << "latency " << latency << " mode " << mode;
            // The buffers hold four block sizes, enough for the longest call below. Input and
            // output share them, so processing in place is covered too.
            std::vector<float> l(2048, 0.1f), r(2048, -0.1f);
            float* io[2] = {l.data(), r.data()};
            // Counting begins after the engine and the buffers exist and stops before the
            // expectations, so that the loop of process calls is what gets measured.
            allocation_counter::start();
            for (int i = 0; i < (kSanitized ? 10 : 50); ++i) {
                e->process(io, io, 512, true);
                e->process(io, io, 2048, false); // longer than the block size: pieces
                e->process(io, io, 1, true);
            }
            EXPECT_EQ(allocation_counter::stop(), 0) << "latency " << latency << " mode " << mode;
            EXPECT_EQ(allocation_counter::frees(), 0) << "latency " << latency << " mode " << mode;
            // Confirms that the audio path really saw the convolver active; otherwise the zero
            // counts would say nothing about it.
            if (mode != 3) {
                EXPECT_TRUE(Access::convolverSeenActive(*e)) << "latency " << latency << " mode " << mode;
            }
        }
    }
}

// When the scratch buffers of construction could not be had, blocks are skipped (silence when
// replacing) until a block size brings buffers.
TEST(EngineAudioThread, WithoutScratchBuffersBlocksAreSkipped) {
    // Allocation failure is switched on for the constructor alone, so the later setBlockSize is
    // able to get its buffers.
    allocation_counter::failNothrow(true);
    auto e = std::make_unique<ReverbEngine>();
    allocation_counter::failNothrow(false);
    ASSERT_EQ(Access::scratchLength(*e), 0);
    e->resume(true);
    std::vector<float> l(300, 0.25f), r(300, -0.25f);
    float* io[2] = {l.data(), r.data()};
    // Without replacing, a skipped block must leave the buffer exactly as it was; with replacing,
    // the same skip must write zeros. The comparisons are exact for that reason.
    e->process(io, io, 300, false);
    EXPECT_EQ(l, std::vector<float>(300, 0.25f));
    EXPECT_EQ(r, std::vector<float>(300, -0.25f));
    e->process(io, io, 300, true);
    EXPECT_EQ(l, std::vector<float>(300, 0.0f));
    EXPECT_EQ(r, std::vector<float>(300, 0.0f));

    // The new block size is shorter than the 300 samples sent below, so recovery is also tested
    // with a call that has to be processed in pieces.
    e->setBlockSize(128);
    ASSERT_EQ(Access::scratchLength(*e), 128);
    e->resume(true);
    std::fill(l.begin(), l.end(), 0.25f);
    std::fill(r.begin(), r.end(), -0.25f);
    e->process(io, io, 300, true);
    // A block that was still skipped would have left zeros here, as in the replacing call above.
    EXPECT_NE(l, std::vector<float>(300, 0.0f));
}

#if defined(__SSE__) || defined(__x86_64__)
// The control bits of MXCSR (the low six bits are sticky exception flags).
unsigned controlBits() {
    // Ordinary arithmetic sets the exception flags, so comparing the whole register before and
    // after would fail even with the mode restored.
    return _mm_getcsr() & ~0x3Fu;
}

// The mask 0x8040 joins flush-to-zero (bit 15) and denormals-are-zero (bit 6). Both must be off at
// the start, or the test could not tell whether the guard set them and put them back.
TEST(EngineAudioThread, FlushToZeroHoldsOnlyForTheBlock) {
    const unsigned before = controlBits();
    ASSERT_EQ(before & 0x8040u, 0u);
    {
        DenormalGuard guard;
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
        // The values are volatile so that the multiplication happens at run time under the guard's
        // mode. The product would be 1e-40, below the smallest normal float of about 1.18e-38.
        volatile float tiny = 1e-30f;
        volatile float product = tiny * 1e-10f; // a denormal result flushes to zero
        EXPECT_EQ(product, 0.0f);
    }
    EXPECT_EQ(controlBits(), before);
    auto e = makeEngine(44100.0f, 256, 3);
    std::vector<float> l(256, 0.1f), r(256, 0.1f);
    float* io[2] = {l.data(), r.data()};
    // The same check through the engine: process must hand the thread back with its own
    // floating-point mode.
    e->process(io, io, 256, true);
    EXPECT_EQ(controlBits(), before);
}
#endif

// A real audio thread processes while the GUI thread switches modes, re-initialises the
// convolver, resets and changes parameters.
TEST(EngineAudioThread, ModeChangesAndResetsWhileAudioRuns) {
    const int length = 20000;
    std::vector<std::vector<float>> channels(4, std::vector<float>(length));
    std::mt19937 rng(3);
    std::normal_distribution<float> d(0.0f, 0.2f);
    for (auto& ch : channels)
        for (int i = 0; i < length; ++i)
            ch[i] = d(rng) * std::exp(-5.0f * i / length);
    float* pointers[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
    ModelChannelSummary summary{4, length, 0, 44100, 0.5f};
    ModelChannelEntry entries[4] = {};

    auto e = std::make_unique<ReverbEngine>();
    e->setBlockSize(256);
    ASSERT_TRUE(e->loadIR(pointers, summary, entries, false, false, 1.0f, 0));
    e->resume(true);
    // Asserted before the thread starts, while leaving the test early is still harmless.
    ASSERT_TRUE(e->isConvolverActive());

    // The audio thread reports through these atomics and makes no expectations itself; they are
    // checked after the join.
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        // The thread has its own generator, because a std::mt19937 may not be shared between
        // threads without a lock.
        std::mt19937 noise(8);
        std::uniform_real_distribution<float> s(-0.5f, 0.5f);
        while (!stop.load()) {
            for (int i = 0; i < 256; ++i) {
                l[i] = s(noise);
                r[i] = s(noise);
            }
            float* io[2] = {l.data(), r.data()};
            e->process(io, io, 256, true);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                    finite = false;
            ++blocks;
        }
    });
    const int cycles = kSanitized ? 6 : 20;
    // The engine starts in mode 0 and neighbouring entries differ, also from the last back to the
    // first, so each cycle asks for a real change: 0, 2, 1, 0, 3, 2 and so on.
    const int modes[4] = {2, 1, 0, 3};
    for (int cycle = 0; cycle < cycles; ++cycle) {
        e->setParameter(6, modes[cycle % 4] / 8.0f);
        e->setParameter(33, (cycle % 5) / 5.0f); // re-render
        // Steps 0 to 200 call idle(false), which with the sleeps gives the audio thread at least
        // 40 ms to run the fades. The cap of 2000 steps turns a change that never finishes into a
        // failure instead of a hang.
        for (int step = 0; step < 2000 && e->isBusy(); ++step) {
            e->idle(step > 200); // let the fades run on audio first, then jump them
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // This has to be EXPECT: an ASSERT would return while the audio thread is still joinable,
        // and the destructor of std::thread would then terminate the program.
        EXPECT_FALSE(e->isBusy()) << "cycle " << cycle;
        if (cycle % 3 == 0)
            e->reset();
        if (cycle % 4 == 1) {
            // Cycle 1 goes through 192 and cycle 9 through 128, while the audio thread keeps
            // sending 256 samples, so blocks may arrive that are longer than the current size.
            e->setBlockSize(128 + 64 * (cycle % 3));
            e->setBlockSize(256);
        }
    }
    stop = true;
    // The join must come before the results are read and before the engine, which the thread uses
    // by reference, is destroyed.
    audio.join();
    EXPECT_TRUE(finite.load());
    // Guards against a pass in which the audio thread never got to process a block.
    EXPECT_GT(blocks.load(), 0);
}

// One thread asks for modes while another steps the state machine: a request that lands while
// Prepare runs or has just finished is never lost, the mode played at the end is the last one
// asked for.
TEST(EngineStateMachineThreads, TheLastRequestedModeIsPlayed) {
    const TestIR ir(2, 1000, 44100);
    auto e = std::make_unique<ReverbEngine>();
    e->setBlockSize(256);
    ASSERT_TRUE(e->loadIR(const_cast<float**>(ir.pointers.data()), ir.summary, ir.entries.data(), false,
                          false, 1.0f, 0));
    e->resume(true);
    ASSERT_EQ(e->getRevMode(), 0);
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> delay(0, 4000);
    // Follows the mode now playing, so that both requests of a round differ from it and from each
    // other: from 0 the round asks for 1, then 2; the next asks for 0, then 1.
    int played = 0;
    const int rounds = kSanitized ? 50 : 300;
    for (int round = 0; round < rounds; ++round) {
        const int first = (played + 1) % 3;
        const int second = (first + 1) % 3;
        e->setParameter(6, first / 8.0f);
        // No audio thread runs here to carry the fades, so the steps use idle(true), which jumps
        // them.
        std::thread gui([&] {
            for (int step = 0; step < 14; ++step)
                e->idle(true);
        });
        // The second request lands at a different point of the first change each round.
        for (volatile int spin = delay(rng); spin > 0; spin = spin - 1) {
        }
        e->setParameter(6, second / 8.0f);
        // Joining first keeps the stepping to one thread at a time; the loop below then finishes
        // whatever change the second request left pending.
        gui.join();
        for (int step = 0; step < 100 && e->isBusy(); ++step)
            e->idle(true);
        ASSERT_FALSE(e->isBusy()) << "round " << round;
        ASSERT_EQ(e->getRevMode(), second) << "round " << round;
        played = second;
    }
}

} // namespace
