// Reads and drives the engine's private state for the tests.
#pragma once

#include "ModelStore.h"
#include "ReverbEngine.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// Opens the private state of ReverbEngine to the tests and supplies the common ways to set it up
// and feed it. The static accessors read straight from the engine they are given, so a reference
// or pointer they return is good no longer than that engine and the buffer behind it. A typical
// test builds an engine with makeEngine, sends a StereoBuffer through runEngine and then inspects
// the result here. Tests that need the convolver load a TestIR before resume.
class ReverbEngineTestAccess {
public:
    // Channel 0 is left and any other value gives right; there is no range check.
    static const TapRing& ring(const ReverbEngine& e, int ch) { return ch == 0 ? e.tapRingL : e.tapRingR; }
    // Takes the chain first and the unit within it second. Neither index is checked.
    static const DiffusionUnit& unit(const ReverbEngine& e, int c, int u) { return e.chains[c][u]; }
    static float tailLoMul(const ReverbEngine& e) { return e.tailLoMul; }
    static float tailHiMul(const ReverbEngine& e) { return e.tailHiMul; }
    static float dryGain(const ReverbEngine& e) { return e.dryGain; }
    static float wetGain(const ReverbEngine& e) { return e.wetGain; }
    static float erGain(const ReverbEngine& e) { return e.erGain; }
    static float tailGain(const ReverbEngine& e) { return e.tailGain; }
    static const float* inWidth(const ReverbEngine& e) { return e.inWidth; }
    static const float* outWidth(const ReverbEngine& e) { return e.outWidth; }
    static const Ramp& wetFade(const ReverbEngine& e) { return e.wetFade; }
    static const Ramp& inputFade(const ReverbEngine& e) { return e.inputFade; }
    static const PeakFollower& follower(const ReverbEngine& e, int i) { return e.followers[i]; }
    static const OnePoleSection& colour(const ReverbEngine& e, int ch) { return e.colourLP[ch]; }
    // Accessors that use load() take one atomic snapshot, so two of them called in a row may
    // describe different moments if another thread is stepping the engine.
    static bool changeRequested(const ReverbEngine& e) { return e.changeRequested.load(); }
    static bool immediateSteps(const ReverbEngine& e) { return e.immediateSteps.load(); }
    static bool wetParked(const ReverbEngine& e) { return e.wetParked.load(); }
    static bool convolverSeenActive(const ReverbEngine& e) { return e.convolverSeenActive.load(); }
    static int scratchLength(const ReverbEngine& e) { return e.scratchLength; }
    static int blockTrackerLast(const ReverbEngine& e) { return e.blockTracker.lastLength.load(); }
    static int blockTrackerEqual(const ReverbEngine& e) { return e.blockTracker.equalCount.load(); }
    static int renderLen(const ReverbEngine& e) { return e.irStage.renderLength(); }
    static const float* rendered(const ReverbEngine& e, int k) { return e.irStage.rendered(k); }
    static const Convolver& convolver(const ReverbEngine& e) { return e.convolver; }
    // The engine keeps ownership. The pointer is null while no buffer is held and goes stale once
    // the engine replaces the buffer, so fetch it again after such a change.
    static const float* convIn(const ReverbEngine& e, int ch) {
        return ch == 0 ? e.convInL.get() : e.convInR.get();
    }
    static const float* convOut(const ReverbEngine& e, int ch) {
        return ch == 0 ? e.convOutL.get() : e.convOutR.get();
    }
    static const float* ringMemory(const ReverbEngine& e, int ch) { return e.ringMemory[ch]; }
    // The number of samples to scan behind each ringMemory pointer; the accessor itself carries no
    // length.
    static int ringMemoryLength() { return ReverbEngine::kTapRingLength; }
    static const float* unitMemory(const ReverbEngine& e, int c) { return e.unitMemory[c]; }
    static int unitMemoryLength() { return kDiffusionChainSamples; }
    // Assigns the field and does nothing else: no change is requested and no fade or state step
    // runs, unlike a mode set through parameter 6.
    static void setRevModeDirect(ReverbEngine& e, int mode) { e.revMode = mode; }
    static bool playImportIR(const ReverbEngine& e) { return e.playImportIR.load(); }
    static bool inputMute(const ReverbEngine& e) { return e.inputMute.load(); }
    static bool inputMono2All(const ReverbEngine& e) { return e.inputMono2All.load(); }
};

// A stereo signal held as two channels.
struct StereoBuffer {
    std::vector<float> left, right;
    // Both channels get the same length, filled with zeros. The size is read from the left one, so
    // code that resizes one channel must resize the other, or runEngine would read past the end.
    explicit StereoBuffer(size_t n = 0) : left(n, 0.0f), right(n, 0.0f) {}
    size_t size() const { return left.size(); }
};

// Runs in through the engine in blocks of blockSize (replacing) and returns the output.
inline StereoBuffer runEngine(ReverbEngine& e, const StereoBuffer& in, int blockSize) {
    StereoBuffer out(in.size());
    for (size_t pos = 0; pos < in.size(); pos += static_cast<size_t>(blockSize)) {
        // The last block is cut to what is left: 1000 samples in blocks of 256 give three full
        // blocks and one of 232. The block size must be positive, since with 0 the position would
        // not advance.
        const int n = static_cast<int>(std::min(in.size() - pos, static_cast<size_t>(blockSize)));
        // The casts are needed because process takes non-const pointers. Input and output are
        // separate buffers here, unlike the in-place calls in other tests.
        float* ins[2] = {const_cast<float*>(in.left.data() + pos), const_cast<float*>(in.right.data() + pos)};
        float* outs[2] = {out.left.data() + pos, out.right.data() + pos};
        e.process(ins, outs, n, true);
    }
    return out;
}

// A fresh engine at rate and block size with its first mode change done, playing mode.
inline std::unique_ptr<ReverbEngine> makeEngine(float rate, int blockSize, int mode) {
    auto e = std::make_unique<ReverbEngine>();
    // Rate, block size and mode are set before resume(true), so the first mode change already
    // works with them and the caller need not step the state machine.
    e->setSampleRate(rate);
    e->setBlockSize(blockSize);
    e->setParameter(6, static_cast<float>(mode) / 8.0f);
    e->resume(true);
    return e;
}

// A two- or four-channel impulse response of decaying noise, handed to the engine as the
// effect does.
struct TestIR {
    std::vector<std::vector<float>> channels;
    // These point into the channel vectors, which own the samples. A copied TestIR would still
    // point into the original, so pass it by reference.
    std::vector<float*> pointers;
    ModelChannelSummary summary{};
    std::vector<ModelChannelEntry> entries;

    TestIR(int count, int length, int rate) {
        // The fixed seed makes the response depend on the constructor arguments alone.
        std::mt19937 rng(99);
        std::normal_distribution<float> d(0.0f, 0.3f);
        for (int c = 0; c < count; ++c) {
            std::vector<float> ch(length);
            // The envelope falls from 1 to about 0.05 at the middle and about 0.0025 at the end,
            // roughly -52 dB, whatever the length.
            for (int i = 0; i < length; ++i)
                ch[i] = d(rng) * std::exp(-6.0f * i / length);
            channels.push_back(ch);
        }
        // The loop must take each channel by reference; the address of a copy would be dangling
        // after the iteration.
        for (auto& ch : channels)
            pointers.push_back(ch.data());
        // The summary has to agree with the channels above, as it is what tells loadIR their count
        // and length.
        summary.entryCount = count;
        summary.minLength = length;
        summary.minPeakIndex = 0;
        summary.sampleRate = rate;
        summary.minGain = 0.5f;
        entries.assign(count, ModelChannelEntry{0, 0, 0, 1.0f, 0.5f});
    }
};
