// The engine's parameters, defaults, rate, block size and latency handling and the mode-change
// state machine.
#include "AllocationCounter.h"
#include "EngineTestAccess.h"
#include "ReverbEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Access = ReverbEngineTestAccess;

// Passing true to idle lets the fades jump, so no audio is needed to finish a change. The loop is
// bounded so that a stuck change fails instead of hanging. The assertion ends this helper alone;
// the calling test carries on after a failure.
void finishModeChange(ReverbEngine& e) {
    for (int i = 0; i < 100 && e.isBusy(); ++i)
        e.idle(true);
    ASSERT_FALSE(e.isBusy());
}

// A new engine reports mode 3 as played and mode 0 as requested, so it is busy from the start: the
// first change is already pending and waits for resume or idle.
TEST(EngineConstruction, DefaultsAndTheFirstRequest) {
    ReverbEngine e;
    struct Case {
        int id;
        float value;
    } defaults[] = {{0, 1.0f},       {1, 0.5f},       {3, 0.5f},  {6, 0.0f},       {7, 0.4f},
                    {11, 0.924182f}, {13, 0.389834f}, {22, 1.0f}, {36, 0.738561f}, {44, 0.211111f},
                    {45, 0.92605f},  {55, 1.0f},      {59, 0.0f}, {60, 1.0f}};
    for (const Case& c : defaults)
        EXPECT_FLOAT_EQ(e.getParameter(c.id), c.value) << c.id;
    // Ids without a readable value give -1, which no parameter can hold since values are clamped
    // to 0..1. Id 113 is a meter and starts at 0.
    EXPECT_EQ(e.getParameter(61), -1.0f);
    EXPECT_EQ(e.getParameter(100), -1.0f);
    EXPECT_EQ(e.getParameter(-1), -1.0f);
    EXPECT_EQ(e.getParameter(113), 0.0f);
    EXPECT_EQ(e.getParameter(117), -1.0f);
    EXPECT_EQ(e.getRevMode(), 3);
    EXPECT_EQ(e.getRequestedMode(), 0);
    EXPECT_EQ(e.getState(), EngineState::Idle);
    EXPECT_TRUE(e.isBusy());
    EXPECT_TRUE(Access::immediateSteps(e));
    EXPECT_EQ(e.getSampleRate(), 44100.0f);
    // The rate-dependent steps are those of 44.1 kHz from the start.
    EXPECT_FLOAT_EQ(Access::wetFade(e).step, 44.0f / 44100.0f);
    EXPECT_FLOAT_EQ(Access::follower(e, 0).decay, 1.0f - 5.5f / 44100.0f);
    // Parameter 3 is at its default of 0.5 here; at 0 the dry gain would be 1.
    EXPECT_FLOAT_EQ(Access::dryGain(e), 0.70625f);
    EXPECT_FLOAT_EQ(Access::erGain(e), 0.70625f);
}

// The pending change from mode 3 to mode 0 is finished inside the call. Both fades must end at 1,
// or the first block after resuming would start quiet.
TEST(EngineConstruction, SynchronousResumeRunsTheWholeModeChange) {
    ReverbEngine e;
    e.resume(true);
    EXPECT_EQ(e.getState(), EngineState::Idle);
    EXPECT_FALSE(e.isBusy());
    EXPECT_EQ(e.getRevMode(), 0);
    EXPECT_FALSE(Access::immediateSteps(e));
    EXPECT_EQ(Access::wetFade(e).current, 1.0f);
    EXPECT_EQ(Access::inputFade(e).current, 1.0f);
}

// resume(false) ends the immediate stepping but does no work on the change: mode 3 is still the
// played one until idle steps are run.
TEST(EngineConstruction, ResumeWithoutSynchronousWorkLeavesTheChangePending) {
    ReverbEngine e;
    e.resume(false);
    EXPECT_TRUE(e.isBusy());
    EXPECT_FALSE(Access::immediateSteps(e));
    EXPECT_EQ(e.getRevMode(), 3);
}

TEST(EngineParameters, ValuesAreClampedAndStored) {
    ReverbEngine e;
    e.setParameter(0, 1.5f);
    EXPECT_EQ(e.getParameter(0), 1.0f);
    e.setParameter(0, -0.5f);
    EXPECT_EQ(e.getParameter(0), 0.0f);
    // NaN passes ordinary range comparisons unnoticed, so it needs its own handling. It is stored
    // as 0, and the dry gain of 1 shows that the derived value was computed from that 0 and not
    // from the NaN.
    e.setParameter(3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e.getParameter(3), 0.0f);
    EXPECT_FLOAT_EQ(Access::dryGain(e), 1.0f);
    e.setParameter(19, 0.3f);
    EXPECT_FLOAT_EQ(e.getParameter(19), 0.3f);
}

// The mode comes from eight times the value: 0.4 gives 3.2 and so mode 3, while 0.5 gives 4, which
// is no mode. The stored parameter and the requested mode can therefore differ, as the last two
// checks show.
TEST(EngineParameters, RevModeRequests) {
    ReverbEngine e;
    e.resume(true);
    e.setParameter(6, 0.4f); // m = 3
    EXPECT_TRUE(e.isBusy());
    EXPECT_EQ(e.getRequestedMode(), 3);
    finishModeChange(e);
    EXPECT_EQ(e.getRevMode(), 3);
    e.setParameter(6, 0.4f); // the same mode again
    EXPECT_FALSE(e.isBusy());
    e.setParameter(6, 0.5f); // m = 4 is no mode: stored, ignored
    EXPECT_FALSE(e.isBusy());
    EXPECT_EQ(e.getRequestedMode(), 3);
    EXPECT_EQ(e.getParameter(6), 0.5f);
}

// Some parameters shape the rendered response and need a new mode change to take effect, depending
// on the target mode. None of the listed ids does so in mode 3, and id 16 does so in no mode.
TEST(EngineParameters, ReRenderRequestsFollowTheTargetMode) {
    struct Case {
        int id;
        bool mode0, mode1, mode2, mode3;
    } cases[] = {
        {5, true, false, false, false},  {7, false, false, true, false},  {11, false, true, false, false},
        {23, true, false, false, false}, {26, true, true, false, false},  {27, true, false, true, false},
        {33, true, false, true, false},  {42, true, false, true, false},  {43, true, true, true, false},
        {44, true, false, false, false}, {60, false, true, false, false}, {16, false, false, false, false}};
    for (int mode = 0; mode < 4; ++mode) {
        ReverbEngine e;
        // Set before resume(true), so the engine goes straight to the mode under test and is idle
        // when the cases begin.
        e.setParameter(6, mode / 8.0f);
        e.resume(true);
        ASSERT_EQ(e.getTargetMode(), mode);
        for (const Case& c : cases) {
            const bool expected[4] = {c.mode0, c.mode1, c.mode2, c.mode3};
            e.setParameter(c.id, 0.3f);
            EXPECT_EQ(e.isBusy(), expected[mode]) << "id " << c.id << " mode " << mode;
            // Completes the request, if there was one, so that the next case starts from an idle
            // engine and isBusy reflects its own parameter.
            finishModeChange(e);
        }
    }
}

TEST(EngineParameters, BandMultipliers) {
    ReverbEngine e;
    e.setParameter(14, 0.25f);
    // Parameter 13 is set after 14 and still counts, so a change of either one updates the
    // multiplier. The numbers fit twice the distance of 14 from 0.5, scaled by 13 below the middle
    // and by 1 minus 13 above it: -0.5 x 0.7 = -0.35 and 0.5 x 0.3 = 0.15.
    e.setParameter(13, 0.7f);
    EXPECT_FLOAT_EQ(Access::tailLoMul(e), -0.35f);
    e.setParameter(14, 0.75f);
    EXPECT_FLOAT_EQ(Access::tailLoMul(e), 0.15f);
    e.setParameter(15, 0.5f);
    EXPECT_EQ(Access::tailHiMul(e), 0.0f);
}

TEST(EngineParameters, SwitchesAndMeters) {
    auto e = makeEngine(44100.0f, 64, 3);
    StereoBuffer click(64);
    click.left[0] = 1.0f;
    // The right click is negative, so its meter must follow the magnitude. The limits below are
    // half of each peak, which leaves room for the decay over the rest of the block.
    click.right[0] = -0.5f;
    runEngine(*e, click, 64);
    EXPECT_GT(e->getParameter(113), 0.5f);
    EXPECT_GT(e->getParameter(114), 0.25f);
    // Writing to a meter resets its follower and must leave the neighbouring one alone.
    e->setParameter(113, 0.0f);
    EXPECT_EQ(e->getParameter(113), 0.0f);
    EXPECT_EQ(Access::follower(*e, 0).value, 0.0f);
    EXPECT_GT(Access::follower(*e, 1).value, 0.0f);
}

TEST(EngineRate, OnlyANewValidRateActs) {
    ReverbEngine e;
    e.resume(true);
    e.setSampleRate(44100.0f);
    EXPECT_FALSE(e.isBusy());
    // Zero, negative, NaN and infinite rates must keep the old rate and start no change, as the
    // fade and follower steps divide by the rate.
    for (float bad :
         {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        e.setSampleRate(bad);
        EXPECT_EQ(e.getSampleRate(), 44100.0f);
        EXPECT_FALSE(e.isBusy());
    }
    // The steps follow the new rate at once, while the mode change it requested is still pending.
    e.setSampleRate(48000.0f);
    EXPECT_TRUE(e.isBusy());
    EXPECT_FLOAT_EQ(Access::wetFade(e).step, 44.0f / 48000.0f);
    EXPECT_FLOAT_EQ(Access::follower(e, 3).decay, 1.0f - 5.5f / 48000.0f);
}

// The scratch buffers are allocated when the size really changes. Repeating the size or passing
// zero or less must leave them as they are.
TEST(EngineBlockSize, OnlyANewSizeAllocates) {
    ReverbEngine e;
    e.resume(true);
    allocation_counter::start();
    e.setBlockSize(512);
    const long first = allocation_counter::stop();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(e.isBusy());
    EXPECT_EQ(Access::scratchLength(e), 512);
    finishModeChange(e);
    allocation_counter::start();
    // The repeated size costs no allocation and requests no change, yet the steps are immediate
    // afterwards.
    e.setBlockSize(512);
    EXPECT_EQ(allocation_counter::stop(), 0);
    EXPECT_TRUE(Access::immediateSteps(e));
    EXPECT_FALSE(e.isBusy());
    e.setBlockSize(0);
    e.setBlockSize(-3);
    EXPECT_EQ(e.getBlockSize(), 512);
}

TEST(EngineBlockSize, SuspendMakesTheStepsImmediate) {
    ReverbEngine e;
    e.resume(true);
    EXPECT_FALSE(Access::immediateSteps(e));
    e.suspend();
    EXPECT_TRUE(Access::immediateSteps(e));
}

TEST(EngineLatency, Modes) {
    ReverbEngine e;
    struct Case {
        int mode;
        bool ok;
        // One engine runs through the rows in order. The refused modes come after mode 2, so the
        // expected 0 shows that a refusal falls back to no latency instead of keeping the 8192
        // samples.
        int delay;
    } cases[] = {{1, true, 2048}, {2, true, 8192}, {0, true, 0},
                 {2, true, 8192}, {3, false, 0},   {-1, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(e.setLatencyMode(c.mode), c.ok) << c.mode;
        EXPECT_EQ(e.getLatencySamples(), c.delay) << c.mode;
        EXPECT_EQ(e.getLatencyMode(), c.ok ? c.mode : 0);
    }
}

// The audio thread is played by the test: one block between idle steps.
TEST(EngineStateMachine, RunsItsStepsWithTheFadesDrivenByAudio) {
    auto e = makeEngine(44100.0f, 512, 0);
    StereoBuffer silence(512);
    e->setParameter(6, 3.0f / 8.0f);
    std::vector<EngineState> states;
    float wetAtSwitch = -1.0f;
    for (int i = 0; i < 1000 && e->isBusy(); ++i) {
        e->idle(false);
        // Notes a state when it differs from the last one, so the fades, which take several
        // blocks, appear once in the list.
        if (states.empty() || states.back() != e->getState())
            states.push_back(e->getState());
        // Sampled before the next block runs: the wet signal must be fully faded out when the mode
        // is switched, or the switch would be audible.
        if (e->getState() == EngineState::Switch)
            wetAtSwitch = Access::wetFade(*e).current;
        runEngine(*e, silence, 512);
    }
    const std::vector<EngineState> expected = {EngineState::Prepare, EngineState::FadeOut,
                                               EngineState::Switch,  EngineState::FadeIn,
                                               EngineState::Settle,  EngineState::Idle};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(wetAtSwitch, 0.0f);
    EXPECT_EQ(e->getRevMode(), 3);
    EXPECT_EQ(Access::wetFade(*e).current, 1.0f);
}

// The fade-in starts from cleared delay memory; the clearing runs on the idle thread while the
// audio thread plays only the dry signal, so no block is skipped or pays for the clear.
TEST(EngineStateMachine, TheFadeInClearsTheReverbOnTheIdleThread) {
    auto e = makeEngine(44100.0f, 512, 3);
    std::vector<float> ring(Access::ringMemoryLength());
    StereoBuffer in(512);
    for (size_t i = 0; i < in.size(); ++i) {
        in.left[i] = std::sin(0.01f * static_cast<float>(i));
        in.right[i] = std::cos(0.013f * static_cast<float>(i));
    }
    // Forty blocks put 20480 samples of a non-zero signal through mode 3, so there is something in
    // the delay memory for the clearing to remove.
    for (int i = 0; i < 40; ++i)
        runEngine(*e, in, 512);
    e->setParameter(6, 1.0f / 8.0f);
    int parkedBlocks = 0;
    bool clearedOnIdle = false;
    for (int i = 0; i < 1000 && e->isBusy(); ++i) {
        // Read before the idle step, so that the step which ends the parking can be told from the
        // others. The memory is then checked before any audio can write to it again.
        const bool wasParked = Access::wetParked(*e);
        e->idle(false);
        if (wasParked && !Access::wetParked(*e)) {
            ASSERT_EQ(e->getState(), EngineState::Settle);
            const float* mem = Access::ringMemory(*e, 0);
            clearedOnIdle = std::all_of(mem, mem + Access::ringMemoryLength(), [](float v) { return v == 0.0f; });
        }
        if (!Access::wetParked(*e)) {
            runEngine(*e, in, 512);
            continue;
        }
        ASSERT_EQ(e->getState(), EngineState::FadeIn);
        const float* mem = Access::ringMemory(*e, 0);
        // The snapshot is taken before the block runs and compared after it, which would reveal
        // any write to the delay memory by the audio side.
        std::copy(mem, mem + ring.size(), ring.begin());
        const StereoBuffer out = runEngine(*e, in, 512);
        ++parkedBlocks;
        // The parked block leaves the reverb state alone and plays the dry signal.
        EXPECT_TRUE(std::equal(ring.begin(), ring.end(), Access::ringMemory(*e, 0)));
        const float dry = Access::dryGain(*e);
        for (size_t k = 0; k < in.size(); ++k) {
            ASSERT_NEAR(out.left[k], dry * in.left[k], 1e-6f) << k;
            ASSERT_NEAR(out.right[k], dry * in.right[k], 1e-6f) << k;
        }
    }
    EXPECT_FALSE(e->isBusy());
    // Exactly one block is played while parked: the loop runs one block between idle steps, and
    // the next idle step already does the clearing.
    EXPECT_EQ(parkedBlocks, 1);
    EXPECT_TRUE(clearedOnIdle);
    EXPECT_EQ(e->getRevMode(), 1);
    EXPECT_EQ(Access::wetFade(*e).current, 1.0f);
}

TEST(EngineStateMachine, FadesWaitForAudioUnlessTheyMayJump) {
    auto e = makeEngine(44100.0f, 512, 3);
    e->setParameter(6, 0.0f);
    e->idle(false); // Idle -> Prepare
    e->idle(false); // Prepare -> FadeOut
    // Without audio the fade does not advance, so any number of idle(false) calls stays in FadeOut
    // and mode 3 remains the played mode. A single idle(true) jumps to the end of the fade.
    for (int i = 0; i < 50; ++i)
        e->idle(false);
    EXPECT_EQ(e->getState(), EngineState::FadeOut);
    EXPECT_EQ(e->getRevMode(), 3);
    e->idle(true);
    EXPECT_EQ(e->getState(), EngineState::Switch);
    finishModeChange(*e);
    EXPECT_EQ(e->getRevMode(), 0);
}

// In Prepare nothing has been switched yet, so a new request can still redirect the running
// change. It leaves no second request behind, and the change goes straight to mode 2 without
// passing through mode 1.
TEST(EngineStateMachine, ARequestWhilePrepareWaitsIsAbsorbed) {
    auto e = makeEngine(44100.0f, 512, 0);
    e->setParameter(6, 1.0f / 8.0f);
    e->idle(false);
    ASSERT_EQ(e->getState(), EngineState::Prepare);
    e->setParameter(6, 2.0f / 8.0f);
    EXPECT_FALSE(Access::changeRequested(*e));
    e->idle(false);
    EXPECT_EQ(e->getTargetMode(), 2);
    finishModeChange(*e);
    EXPECT_EQ(e->getRevMode(), 2);
}

TEST(EngineStateMachine, WithoutAnImpulseResponseSwitchPassesAtOnce) {
    // Without an impulse response there is nothing to initialise: Switch passes at once.
    auto e = makeEngine(44100.0f, 512, 3);
    e->setParameter(6, 0.0f);
    // The four steps lead from Idle through Prepare, FadeOut and Switch to FadeIn. If Switch
    // waited for an audio block here, the fourth step would still find it there.
    for (int i = 0; i < 4; ++i)
        e->idle(true);
    EXPECT_EQ(e->getState(), EngineState::FadeIn);
    EXPECT_EQ(e->getRevMode(), 0);
    EXPECT_FALSE(e->isConvolverActive());
}

} // namespace
