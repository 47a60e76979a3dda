// The reverb's DSP core: the host parameters 0-60 and the meters, the four reverb modes
// (convolver alone, convolver + diffusion network, convolver + multi-tap reflections,
// reflections + network), and the idle state machine that changes modes with fades and
// re-initialises the convolver.
//
// Threads: `process` runs on the host's audio thread and never allocates, locks or waits.
// Everything else runs on the GUI thread, except `setParameter`, which may come from any thread.
// `reset` and the buffer swap of `setBlockSize` wait for the audio thread to leave `process`; a
// block that starts meanwhile is skipped (silence when replacing). The silent restart of a mode
// switch runs on the audio thread at the start of its next block (or under that exclusion when
// no audio runs). The convolver is re-initialised only while the audio thread is neither allowed
// into it nor inside it.
#pragma once

#include "Convolver.h"
#include "DiffusionNetwork.h"
#include "DiffusionUnit.h"
#include "EqualiserStage.h"
#include "ImpulseResponseStage.h"
#include "LatencyLine.h"
#include "OnePoleLanes.h"
#include "OnePoleSection.h"
#include "ParamTables.h"
#include "PeakFollower.h"
#include "Ramp.h"
#include "ReverbTables.h"
#include "TapRing.h"

#include <atomic>
#include <memory>

struct ModelChannelSummary;
struct ModelChannelEntry;
class ReverbEngineTestAccess;

enum class EngineState : int { Idle = 0, Prepare = 1, FadeOut = 2, Switch = 3, FadeIn = 4, Settle = 5 };

class ReverbEngine {
public:
    static constexpr int kNumParams = kNumHostParams;
    static constexpr int kLatencyCapacity = 8196;
    static constexpr int kTapRingLength = 80000;
    // Scratch size before the host declares its block size.
    static constexpr int kDefaultBlockSize = 1024;

    ReverbEngine();
    ~ReverbEngine();
    ReverbEngine(const ReverbEngine&) = delete;
    ReverbEngine& operator=(const ReverbEngine&) = delete;

    // v is clamped to 0..1 (NaN gives 0); ids 0-60 are stored; then the id's update runs.
    void setParameter(int id, float v);
    // params for 0-60, the meters for 113-116, -1 for every other id.
    float getParameter(int id) const;

    // One host block: in and out are two channel pointers each (they may be the same arrays).
    // replacing writes the outputs, otherwise the result is added to them. Blocks longer than
    // the block size are processed in pieces; n < 1 does nothing.
    void process(float** in, float** out, int n, bool replacing);

    // Ignored unless positive and finite; a new rate re-renders the impulse response.
    void setSampleRate(float rate);
    // Ignored below 1.
    void setBlockSize(int n);
    // 0, 1, 2: dry and wet latency 0, 2048, 8192 samples (true); anything else sets 0 (false).
    bool setLatencyMode(int mode);
    void reset();
    void suspend();
    void resume(bool allowSynchronous);
    // One step of the mode-change state machine; jumpFades when no audio is being processed.
    void idle(bool jumpFades);
    void requestModeChange();

    // A mode change is pending or under way (the effect shows it and keeps stepping).
    bool isBusy() const;
    EngineState getState() const { return static_cast<EngineState>(state.load()); }
    int getRevMode() const { return revMode.load(std::memory_order_relaxed); }
    int getRequestedMode() const { return requestedMode.load(); }
    int getTargetMode() const { return targetMode.load(); }
    float getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }
    int getLatencyMode() const { return latencyMode; }
    // The delay of the dry and wet paths in samples (what the effect reports to the host).
    int getLatencySamples() const { return dryLine.getDelay(); }
    int getERMaxDelay() const { return erMaxDelay; }
    bool isConvolverActive() const { return convolverActive.load(); }

    // Impulse response: hands over the channels (copied) and asks for `mode`; false for an
    // unsupported channel count. A mode outside 0-3 plays the mode the engine is switching to.
    bool loadIR(float** samples, const ModelChannelSummary& summary, const ModelChannelEntry* entries,
                bool directSwitch, bool removeSilence, float gain, int mode);
    void updateIRGain();
    // Renders the loaded channels for the target mode and rate (state machine, Prepare step).
    void renderTail();
    // Hands the rendered channels to the convolver (state machine, Switch step).
    int initConvolver();
    bool isIRLoaded() const { return irStage.isLoaded(); }
    int getIRChannels() const { return irStage.channels(); }
    float getIRGain() const { return irStage.gain(); }

private:
    friend class ReverbEngineTestAccess;

    // Written by the audio thread (lengths seen) and by setBlockSize, read by initConvolver.
    struct BlockTracker {
        std::atomic<int> lastLength{0};
        std::atomic<int> equalCount{0};
        std::atomic<int> declaredLength{0};

        void restart(int declared) {
            lastLength.store(0, std::memory_order_relaxed);
            equalCount.store(0, std::memory_order_relaxed);
            declaredLength.store(declared, std::memory_order_relaxed);
        }
        void track(int length) {
            if (length == lastLength.load(std::memory_order_relaxed)) {
                const int equal = equalCount.load(std::memory_order_relaxed);
                if (equal < 100000)
                    equalCount.store(equal + 1, std::memory_order_relaxed);
            } else {
                lastLength.store(length, std::memory_order_relaxed);
                equalCount.store(0, std::memory_order_relaxed);
            }
        }
    };

    // Keeps the audio thread out of `process` while the audio state is changed.
    class ControlSection {
    public:
        explicit ControlSection(ReverbEngine& engine);
        ~ControlSection();
        ControlSection(const ControlSection&) = delete;
        ControlSection& operator=(const ControlSection&) = delete;

    private:
        ReverbEngine& engine;
    };

    void applyDefaults();
    void updateParameter(int id);
    void requestForTargets(bool m0, bool m1, bool m2);

    // Coefficient updates.
    void updateWidth(int id);
    void updateDryWet();
    void updatePreDelay();
    void updateTailDelay();
    void updateERTailGains();
    void updateAmbience();
    void updateBandMultipliers();
    void updateTailLowpass();
    void updateTailHighpass();
    void updateColour();
    void updateERPattern();
    // The reflection taps of the current pattern for a target mode; answers their largest delay.
    int computeERPattern(int target, int offsets[2][kNumPatternTaps], float gains[2][kNumPatternTaps]) const;
    void updateRoomSize();
    void updateDensity();
    void designEQ(EqualiserStage::Band band);
    void designEQ();
    float param(ParamId id) const { return params[toIndex(id)]; }

    bool allocateScratch(int n);
    void clearDelayState(bool withDryLine);
    // The FadeIn work on the audio state: the network restarts silently and the fades go up.
    void restartForFadeIn();
    void waitForConvolverIdle() const;
    void stepMachine(bool fast);

    // The audio paths.
    // g is the input gain of the block (0 while the input is muted).
    void processPiece(int mode, float g, const float* inL, const float* inR, float* outL, float* outR, int n,
                      bool replacing);
    void blockPrologue(int mode);
    void runConvolver(int n);
    // Meters the input pair and applies the input fade and the input width: what every mode
    // feeds its reverb. Answers the fade's gain for this sample.
    float inputStage(float xL, float xR, float& yL, float& yR) {
        followers[0].process(xL);
        followers[1].process(xR);
        const float c = inputFade.advance();
        yL = (xL * inWidth[0] + xR * inWidth[2]) * c;
        yR = (xL * inWidth[1] + xR * inWidth[3]) * c;
        return c;
    }
    // After the convolver (modes 1 and 2): the latency-delayed dry signal, the convolver's output
    // and the latency-aligned algorithmic part from algoL/algoR, each with its gain.
    template <bool Replacing>
    void mixWithConvolver(float g, const float* inL, const float* inR, float* outL, float* outR, int n,
                          float convolverGain, float algorithmGain);
    template <bool Replacing>
    void runMode0(float g, const float* inL, const float* inR, float* outL, float* outR, int n);
    template <bool Replacing>
    void runMode1(float g, const float* inL, const float* inR, float* outL, float* outR, int n);
    template <bool Replacing>
    void runMode2(float g, const float* inL, const float* inR, float* outL, float* outR, int n);
    template <bool Replacing>
    void runMode3(float g, const float* inL, const float* inR, float* outL, float* outR, int n);
    template <bool Replacing>
    void outputStage(float wL, float wR, float dL, float dR, float* outL, float* outR, int i);
    template <bool Replacing>
    void runDryOnly(int mode, float g, const float* inL, const float* inR, float* outL, float* outR, int n);
    void networkStep(float tapL, float tapR, float t, float c, float& aL, float& aR);
    void publishMeters();

    // Members in the order of the engine's data model.
    float sampleRate = 0.0f;
    float invSampleRate = 0.0f;
    float params[kNumParams] = {};
    float dryGain = 0.0f;
    float wetGain = 0.0f;
    float inWidth[4] = {};
    float outWidth[4] = {};
    float erGain = 0.0f;
    float tailGain = 0.0f;
    float ambienceMid = 0.0f;
    float ambienceEnd = 0.0f;
    float tailLoMul = 0.0f;
    float tailHiMul = 0.0f;
    std::atomic<int> revMode{3};
    LatencyLine dryLine{kLatencyCapacity};
    LatencyLine wetLine{kLatencyCapacity};
    int latencyMode = 0;
    TapRing tapRingL;
    TapRing tapRingR;
    int erMaxDelay = 0;
    DiffusionUnit chains[kNumChains][kUnitsPerChain];
    DiffusionNetwork network; // runs the chains' units in vector lanes
    OnePoleSection colourLP[2];
    // The tail filters' designs; their states run in the lanes below (lane k: section k).
    OnePoleSection tailLP[4];
    OnePoleSection tailHP[4];
    OnePoleLanes tailLowLanes;
    OnePoleLanes tailHighLanes;
    Float4 chainOut{}; // the chains' last outputs, chain c in lane c
    float ringMemory[2][kTapRingLength] = {};
    float unitMemory[kNumChains][kDiffusionChainSamples] = {};
    std::atomic<int> state{0};
    std::atomic<int> targetMode{3};
    std::atomic<int> requestedMode{3};
    std::atomic<bool> changeRequested{false};
    std::atomic<bool> immediateSteps{false};
    // Switches set from any thread; the audio thread reads the input switches once per block.
    std::atomic<bool> playImportIR{false};
    std::atomic<bool> inputMute{false};
    std::atomic<bool> inputMono2All{false};
    BlockTracker blockTracker;
    int blockSize = 0;
    // Scratch buffers of scratchLength floats each (blockSize once declared).
    int scratchLength = 0;
    std::unique_ptr<float[]> convInL, convInR, convOutL, convOutR, algoL, algoR;
    std::atomic<bool> convolverActive{false};
    std::atomic<bool> convolverSeenActive{false};
    Convolver convolver;

    // The loaded impulse response, its rendering and the convolver's copy.
    ImpulseResponseStage irStage;

    Ramp inputFade;
    Ramp wetFade;
    EqualiserStage eq;
    std::atomic<float> meters[4];
    PeakFollower followers[4];

    // Thread hand-over flags.
    std::atomic<bool> audioInside{false};
    std::atomic<int> controlInside{0};
    std::atomic<bool> inConvolver{false};
    std::atomic<bool> prepareRunning{false};
    // Set while the delay memory waits to be cleared for a fade-in; parkSeen once a block saw it.
    std::atomic<bool> wetParked{false};
    std::atomic<bool> parkSeen{false};
};
