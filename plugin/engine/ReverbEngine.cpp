#include "ReverbEngine.h"

#include "DenormalGuard.h"
#include "ParamTables.h"
#include "ParamValues.h"
#include "SaturatingTrunc.h"
#include "StereoWidth.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>

// The flags and meters shared with the audio thread never fall back to a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "lock-free flags");
static_assert(std::atomic<int>::is_always_lock_free, "lock-free states");
static_assert(std::atomic<float>::is_always_lock_free, "lock-free meters");

namespace {

// Upper bound on the state-machine steps of one synchronous resume; a full mode change takes 6.
constexpr int kMaxResumeSteps = 64;

} // namespace

ReverbEngine::ControlSection::ControlSection(ReverbEngine& e) : engine(e) {
    // Sequentially consistent on both sides: either the audio thread sees this flag and skips
    // its block, or this thread sees the audio thread inside and waits for it to leave.
    engine.controlInside.fetch_add(1);
    while (engine.audioInside.load())
        std::this_thread::yield();
}

ReverbEngine::ControlSection::~ControlSection() {
    engine.controlInside.fetch_sub(1);
}

ReverbEngine::ReverbEngine() {
    for (auto& m : meters)
        m.store(0.0f, std::memory_order_relaxed);
    tapRingL.init(ringMemory[0], kTapRingLength);
    tapRingR.init(ringMemory[1], kTapRingLength);
    for (int c = 0; c < kNumChains; ++c) {
        float* memory = unitMemory[c];
        for (int u = 0; u < kUnitsPerChain; ++u) {
            chains[c][u].init(memory, kDiffusionUnitLengths[u]);
            memory += kDiffusionUnitLengths[u];
        }
    }
    network.bind(chains);
    allocateScratch(kDefaultBlockSize);

    // sampleRate is still 0 here, so the rate-dependent steps (ramps, followers) are set for 44.1 kHz.
    setSampleRate(44100.0f);
    targetMode = 3;
    std::fill(params, params + kNumParams, 0.0f);
    applyDefaults();
    for (auto& m : meters)
        m.store(0.0f, std::memory_order_relaxed);
    for (auto& f : followers)
        f.reset();
    chainOut = Float4{};
    playImportIR.store(false, std::memory_order_relaxed);
    inputMute.store(false, std::memory_order_relaxed);
    inputMono2All.store(false, std::memory_order_relaxed);
    updateIRGain();
    designEQ();
    irStage.setImportGain(0.5f);
    revMode = 3;
    targetMode = 3;
    requestedMode = 3;
    changeRequested = false;
    state = static_cast<int>(EngineState::Idle);
    params[toIndex(ParamId::RevMode)] = 0.0f;
    if (requestedMode != 0) {
        requestedMode = 0;
        requestModeChange();
    }
    immediateSteps = true;
}

ReverbEngine::~ReverbEngine() = default;

void ReverbEngine::applyDefaults() {
    // Input to Color, each followed by its update (Rev Mode is set by the caller).
    for (int id = toIndex(ParamId::Input); id <= toIndex(ParamId::Color); ++id) {
        if (id == toIndex(ParamId::RevMode))
            continue;
        params[id] = getParamDefault(id);
        updateParameter(id);
    }
    // ModMode to IRDirectEnd are only stored.
    for (int id = toIndex(ParamId::ModMode); id <= toIndex(ParamId::IRDirectEnd); ++id)
        params[id] = getParamDefault(id);
    // IRFRSwitch to Size through setParameter.
    for (int id = toIndex(ParamId::IRFRSwitch); id < kNumHostParams; ++id)
        setParameter(id, getParamDefault(id));
}

void ReverbEngine::setParameter(int id, float v) {
    if (!(v >= 0.0f))
        v = 0.0f; // NaN and negative values
    else if (v > 1.0f)
        v = 1.0f;
    if (id >= 0 && id < kNumParams) {
        params[id] = v;
        updateParameter(id);
        return;
    }
    switch (static_cast<ParamId>(id)) {
    case ParamId::PlayImportIR:
        playImportIR.store(isSwitchOn(v), std::memory_order_relaxed);
        updateIRGain();
        designEQ();
        break;
    case ParamId::IRImportGain:
        irStage.setImportGain(v);
        updateIRGain();
        break;
    case ParamId::InputMute:
        inputMute.store(isSwitchOn(v), std::memory_order_relaxed);
        break;
    case ParamId::InputMono2All:
        inputMono2All.store(isSwitchOn(v), std::memory_order_relaxed);
        break;
    case ParamId::VUinL:
    case ParamId::VUinR:
    case ParamId::VUoutL:
    case ParamId::VUoutR:
        meters[id - toIndex(ParamId::VUinL)].store(v, std::memory_order_relaxed);
        if (v == 0.0f)
            followers[id - toIndex(ParamId::VUinL)].reset();
        break;
    default:
        break;
    }
}

float ReverbEngine::getParameter(int id) const {
    if (id >= 0 && id < kNumParams)
        return params[id];
    if (id >= toIndex(ParamId::VUinL) && id <= toIndex(ParamId::VUoutR))
        return meters[id - toIndex(ParamId::VUinL)].load(std::memory_order_relaxed);
    return -1.0f;
}

void ReverbEngine::requestForTargets(bool m0, bool m1, bool m2) {
    const int target = targetMode.load();
    if ((target == 0 && m0) || (target == 1 && m1) || (target == 2 && m2))
        requestModeChange();
}

void ReverbEngine::updateParameter(int id) {
    switch (static_cast<ParamId>(id)) {
    case ParamId::InWidth:
    case ParamId::OutWidth:
        updateWidth(id);
        break;
    case ParamId::DryWet:
        updateDryWet();
        break;
    case ParamId::PreDelay:
        updatePreDelay();
        break;
    case ParamId::ERTailBal:
        updateERTailGains();
        requestForTargets(true, false, false);
        break;
    case ParamId::RevMode: {
        const int m = truncToInt(param(ParamId::RevMode) * 8.0f + 0.5f);
        if (m < 0 || m > 3 || m == requestedMode.load())
            break;
        requestedMode = m;
        requestModeChange();
        break;
    }
    case ParamId::ERPattern:
    case ParamId::ERSpread:
        updateERPattern();
        requestForTargets(false, false, true);
        break;
    case ParamId::TailDelay:
        updateTailDelay();
        break;
    case ParamId::Density:
        updateDensity();
        break;
    case ParamId::RoomSize:
        updateRoomSize();
        requestForTargets(false, true, false);
        break;
    case ParamId::Ambience:
        updateAmbience();
        break;
    case ParamId::TailMainTime:
    case ParamId::TailLoTime:
    case ParamId::TailHiTime:
        updateBandMultipliers();
        break;
    case ParamId::TailLoFreq:
        updateTailLowpass();
        break;
    case ParamId::TailHiFreq:
        updateTailHighpass();
        break;
    case ParamId::Color:
        updateColour();
        break;
    case ParamId::IRReverse:
    case ParamId::ERTailCross:
        requestForTargets(true, false, false);
        break;
    case ParamId::IRSpread:
        requestForTargets(true, true, false);
        break;
    case ParamId::IRSize:
        // The reflection spread follows IR Size while mode 2 is the target.
        if (targetMode.load() == 2)
            updateERPattern();
        requestForTargets(true, false, true);
        break;
    case ParamId::IRMainTime:
    case ParamId::IRLoTime:
    case ParamId::IRHiTime:
    case ParamId::IRLoFreq:
    case ParamId::IRHiFreq:
    case ParamId::AttackTime:
    case ParamId::AttackSlope:
    case ParamId::DecayTime:
    case ParamId::DecaySlope:
    case ParamId::Length:
        requestForTargets(true, false, true);
        break;
    case ParamId::Directivity:
        requestForTargets(true, true, true);
        break;
    case ParamId::HSFreq:
    case ParamId::HSGain:
    case ParamId::HSOnOff:
        designEQ(EqualiserStage::Band::HighShelf);
        break;
    case ParamId::M1Freq:
    case ParamId::M1Gain:
    case ParamId::M1Q:
    case ParamId::M1OnOff:
        designEQ(EqualiserStage::Band::Mid1);
        break;
    case ParamId::M2Freq:
    case ParamId::M2Gain:
    case ParamId::M2Q:
    case ParamId::M2OnOff:
        designEQ(EqualiserStage::Band::Mid2);
        break;
    case ParamId::LSFreq:
    case ParamId::LSGain:
    case ParamId::LSOnOff:
        designEQ(EqualiserStage::Band::LowShelf);
        break;
    case ParamId::EQOnOff:
        designEQ();
        break;
    case ParamId::Size:
        updateRoomSize();
        requestForTargets(false, true, false);
        if (targetMode.load() == 3)
            updateERPattern();
        break;
    default:
        break; // 0 is read by process; 19-22, 24, 25, 28-32 are only stored
    }
}

// ---- Coefficient updates ----------------------------------------------------------------------

void ReverbEngine::updateWidth(int id) {
    computeWidthMatrix(params[id], id == toIndex(ParamId::InWidth) ? inWidth : outWidth);
}

void ReverbEngine::updateDryWet() {
    dryGain = crossfadeGain(param(ParamId::DryWet));
    wetGain = crossfadeGain(1.0f - param(ParamId::DryWet));
}

void ReverbEngine::updatePreDelay() {
    const int d = truncToInt(sampleRate * param(ParamId::PreDelay) * 0.199f);
    tapRingL.setPreDelay(d);
    tapRingR.setPreDelay(d);
}

void ReverbEngine::updateTailDelay() {
    const int t = truncToInt(param(ParamId::TailDelay) * sampleRate * 0.199f);
    tapRingL.setTailDelay(t);
    tapRingR.setTailDelay(t);
}

void ReverbEngine::updateERTailGains() {
    erGain = crossfadeGain(param(ParamId::ERTailBal));
    tailGain = crossfadeGain(1.0f - param(ParamId::ERTailBal));
}

void ReverbEngine::updateAmbience() {
    ambienceMid = crossfadeGain(param(ParamId::Ambience));
    ambienceEnd = crossfadeGain(1.0f - param(ParamId::Ambience));
}

void ReverbEngine::updateBandMultipliers() {
    const float t = param(ParamId::TailMainTime);
    const float lo = param(ParamId::TailLoTime);
    const float hi = param(ParamId::TailHiTime);
    tailLoMul = lo <= 0.5f ? 2.0f * (lo - 0.5f) * t : 2.0f * (lo - 0.5f) * (1.0f - t);
    tailHiMul = hi <= 0.5f ? 2.0f * (hi - 0.5f) * t : 2.0f * (hi - 0.5f) * (1.0f - t);
}

void ReverbEngine::updateTailLowpass() {
    const float f = 20.0f * std::pow(100.0f, param(ParamId::TailLoFreq));
    for (auto& s : tailLP)
        s.designLowpass(2.0f * f / sampleRate);
    tailLowLanes.copyCoefficients(tailLP);
}

void ReverbEngine::updateTailHighpass() {
    const float f = 2000.0f * std::pow(10.0f, param(ParamId::TailHiFreq));
    for (auto& s : tailHP)
        s.designHighpass(2.0f * f / sampleRate);
    tailHighLanes.copyCoefficients(tailHP);
}

void ReverbEngine::updateColour() {
    const float f = targetMode.load() == 2 ? 12000.0f : 20.0f + 19980.0f * param(ParamId::Color) * param(ParamId::Color);
    for (auto& s : colourLP)
        s.designLowpass(2.0f * f / sampleRate);
}

int ReverbEngine::computeERPattern(int target, int offsets[2][kNumPatternTaps],
                                   float gains[2][kNumPatternTaps]) const {
    const int p = truncToInt(param(ParamId::ERPattern) * 20.0f + 0.5f);
    const ERPattern* pattern = (p >= 1 && p <= kNumERPatternsTabled) ? &kERPatterns[p - 1] : nullptr;
    float s = param(ParamId::ERSpread);
    if (target == 2)
        s = (param(ParamId::IRSize) + 1.0f) * 0.5f * param(ParamId::ERSpread);
    else if (target == 3)
        s = param(ParamId::Size) * param(ParamId::ERSpread);
    const float spread = s * 0.99f + 0.01f;
    int maxDelay = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < kNumPatternTaps; ++k) {
            offsets[ch][k] = pattern ? truncToInt(spread * pattern->time[ch][k] * sampleRate) : 0;
            gains[ch][k] = pattern ? pattern->gain[ch][k] : 0.0f;
            maxDelay = std::max(maxDelay, offsets[ch][k]);
        }
    }
    return maxDelay;
}

void ReverbEngine::updateERPattern() {
    int offsets[2][kNumPatternTaps];
    float gains[2][kNumPatternTaps];
    erMaxDelay = computeERPattern(targetMode.load(), offsets, gains);
    tapRingL.setTaps(offsets[0], gains[0]);
    tapRingR.setTaps(offsets[1], gains[1]);
}

void ReverbEngine::updateRoomSize() {
    const float k = (param(ParamId::Size) * param(ParamId::RoomSize) * 0.99f + 0.01f) * sampleRate * 2.0833333e-5f;
    for (int c = 0; c < kNumChains; ++c)
        for (int u = 0; u < kUnitsPerChain; ++u)
            chains[c][u].setDelay(k * static_cast<float>(kDiffusionPrimes[c][u]));
    network.configure(chains);
}

void ReverbEngine::updateDensity() {
    for (int c = 0; c < kNumChains; ++c)
        for (int u = 0; u < kUnitsPerChain; ++u)
            chains[c][u].setGain(param(ParamId::Density) * kDiffusionGainFactors[u]);
    network.configure(chains);
}

void ReverbEngine::designEQ(EqualiserStage::Band band) {
    eq.design(band, params, sampleRate, playImportIR.load(std::memory_order_relaxed));
}

void ReverbEngine::designEQ() {
    eq.designAll(params, sampleRate, playImportIR.load(std::memory_order_relaxed));
}

// ---- Rate, block size, latency, reset -----------------------------------------------------------

void ReverbEngine::setSampleRate(float rate) {
    if (!(rate > 0.0f) || !std::isfinite(rate) || rate == sampleRate)
        return;
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    updatePreDelay();
    updateERPattern();
    updateTailDelay();
    updateRoomSize();
    updateColour();
    updateTailLowpass();
    updateTailHighpass();
    inputFade.setStep(44.0f / rate);
    wetFade.setStep(44.0f / rate);
    designEQ();
    for (auto& f : followers)
        f.setDecay(5.5f / rate);
    requestModeChange();
}

bool ReverbEngine::allocateScratch(int n) {
    std::unique_ptr<float[]> fresh[6];
    for (auto& b : fresh) {
        b.reset(new (std::nothrow) float[n]());
        if (!b)
            return false;
    }
    std::unique_ptr<float[]>* slots[6] = {&convInL, &convInR, &convOutL, &convOutR, &algoL, &algoR};
    {
        ControlSection section(*this);
        for (int i = 0; i < 6; ++i)
            slots[i]->swap(fresh[i]);
        scratchLength = n;
    }
    return true; // the old buffers are freed here, outside the section
}

void ReverbEngine::setBlockSize(int n) {
    if (n < 1)
        return;
    if (n != blockSize) {
        // When the buffers cannot be had, the old ones stay and blocks run in pieces of their size.
        allocateScratch(n);
        blockSize = n;
        blockTracker.restart(n);
        immediateSteps = true;
        requestModeChange();
        return;
    }
    immediateSteps = true;
}

bool ReverbEngine::setLatencyMode(int mode) {
    const bool valid = mode >= 0 && mode < kNumLatencyModes;
    latencyMode = valid ? mode : 0;
    dryLine.setDelay(latencySamples(latencyMode));
    wetLine.setDelay(latencySamples(latencyMode));
    return valid;
}

void ReverbEngine::clearDelayState(bool withDryLine) {
    if (withDryLine)
        dryLine.clear();
    wetLine.clear();
    tapRingL.clear();
    tapRingR.clear();
    for (auto& chain : chains)
        for (auto& unit : chain)
            unit.clear();
    network.clear();
    tailLowLanes.clear();
    tailHighLanes.clear();
    for (auto& s : colourLP)
        s.clear();
    chainOut = Float4{};
}

void ReverbEngine::restartForFadeIn() {
    // The dry line keeps running: the dry signal is never interrupted by a mode change.
    clearDelayState(false);
    eq.clear();
    inputFade.setTarget(true);
    wetFade.setTarget(true);
}

void ReverbEngine::reset() {
    ControlSection section(*this);
    clearDelayState(true);
    eq.clear();
    for (int i = 0; i < 4; ++i) {
        meters[i].store(0.0f, std::memory_order_relaxed);
        followers[i].reset();
    }
    if (convolver.isInitialised())
        convolver.reset();
}

void ReverbEngine::suspend() {
    immediateSteps = true;
}

void ReverbEngine::resume(bool allowSynchronous) {
    if (allowSynchronous && immediateSteps) {
        for (int i = 0; i < kMaxResumeSteps && isBusy(); ++i)
            idle(false);
    }
    immediateSteps = false;
}

// ---- State machine ------------------------------------------------------------------------------

bool ReverbEngine::isBusy() const {
    return changeRequested.load() || state.load() != static_cast<int>(EngineState::Idle);
}

void ReverbEngine::requestModeChange() {
    if (changeRequested.load())
        return;
    // A request while Prepare waits to run is absorbed: Prepare reads the latest values itself.
    // One that arrives while Prepare is running may be too late for it and is kept. prepareRunning
    // is read before state (both sequentially consistent): Prepare leaves its state before it
    // clears the flag, so a Prepare that finished between the two reads shows its new state here
    // instead of passing for one that has not started.
    const bool running = prepareRunning.load();
    if (!running && state.load() == static_cast<int>(EngineState::Prepare))
        return;
    changeRequested = true;
}

void ReverbEngine::waitForConvolverIdle() const {
    // convolverActive is already false: the audio thread finishes at most the call it is in.
    while (inConvolver.load())
        std::this_thread::yield();
}

void ReverbEngine::idle(bool jumpFades) {
    stepMachine(jumpFades || immediateSteps.load());
}

void ReverbEngine::stepMachine(bool fast) {
    switch (static_cast<EngineState>(state.load())) {
    case EngineState::Idle:
        if (changeRequested.load()) {
            changeRequested = false;
            irStage.dropRendering();
            state = static_cast<int>(EngineState::Prepare);
        }
        break;
    case EngineState::Prepare: {
        prepareRunning = true;
        const int target = requestedMode.load();
        if (target < 0 || target > 3) {
            targetMode = 0;
        } else {
            targetMode = target;
            if (target != 3) {
                if (irStage.isLoaded() && !irStage.isRendered()) {
                    renderTail();
                } else {
                    irStage.dropRendering();
                    irStage.dropConvolverSetUp();
                }
            }
            state = static_cast<int>(EngineState::FadeOut);
        }
        prepareRunning = false;
        break;
    }
    case EngineState::FadeOut:
        inputFade.setTarget(false);
        wetFade.setTarget(false);
        if (fast) {
            inputFade.jump();
            wetFade.jump();
        }
        if (wetFade.current == 0.0f) {
            convolverActive = false;
            irStage.dropConvolverSetUp();
            state = static_cast<int>(EngineState::Switch);
        }
        break;
    case EngineState::Switch: {
        const int target = targetMode.load();
        if (target < 0 || target > 3) {
            targetMode = 0;
            break;
        }
        if (target == 3) {
            revMode = 3;
            state = static_cast<int>(EngineState::FadeIn);
            break;
        }
        revMode = target;
        convolverActive = false;
        if (irStage.isRendered() && !irStage.isConvolverReady()) {
            if (convolverSeenActive.load() && !fast)
                break; // no block has run with the convolver off yet
            waitForConvolverIdle();
            // Set after any initialisation (a failed one leaves the convolver silent), except
            // when the response could not even be copied for it.
            const bool usable = initConvolver() != Convolver::kErrOutOfMemory;
            convolverActive.store(usable); // publishes the new set-up to the audio thread
        }
        state = static_cast<int>(EngineState::FadeIn);
        break;
    }
    case EngineState::FadeIn:
        if (!wetParked.load()) {
            updateColour();
            updateERTailGains();
            // The reflection spread depends on the target mode as the colour does.
            updateERPattern();
        }
        if (fast) {
            ControlSection section(*this);
            restartForFadeIn();
            wetParked = false;
        } else if (!wetParked.load()) {
            // The delay memory is cleared here, not on the audio thread (megabytes of it would
            // make one block many times dearer). Until then the audio thread plays only the dry
            // path, which it can do without a skipped block: the wet signal is faded out.
            parkSeen = false;
            wetParked = true;
            break;
        } else if (parkSeen.load()) {
            // A block has started parked, so no block is inside the wet path any more.
            restartForFadeIn();
            wetParked = false;
        } else {
            break;
        }
        state = static_cast<int>(EngineState::Settle);
        break;
    case EngineState::Settle:
        if (fast) {
            inputFade.jump();
            wetFade.jump();
        }
        if (wetFade.current == 1.0f)
            state = static_cast<int>(EngineState::Idle);
        break;
    default:
        state = static_cast<int>(EngineState::Idle);
        break;
    }
}

// ---- Audio paths --------------------------------------------------------------------------------

void ReverbEngine::process(float** in, float** out, int n, bool replacing) {
    if (n < 1 || !in || !out || !in[0] || !out[0] || !out[1])
        return;
    DenormalGuard denormals;
    audioInside.store(true);
    if (controlInside.load() != 0) {
        // The other thread is changing the audio state: this block is skipped.
        audioInside.store(false);
        if (replacing) {
            std::fill(out[0], out[0] + n, 0.0f);
            std::fill(out[1], out[1] + n, 0.0f);
        }
        return;
    }
    // The switches hold for the whole block.
    const bool mono2All = inputMono2All.load(std::memory_order_relaxed);
    const float g = inputMute.load(std::memory_order_relaxed) ? 0.0f : param(ParamId::Input);
    const float* inL = in[0];
    const float* inR = (mono2All || !in[1]) ? in[0] : in[1];
    float* outL = out[0];
    float* outR = out[1];
    const int piece = scratchLength;
    if (piece < 1) {
        // No scratch buffers (their first allocation failed): nothing can run.
        if (replacing) {
            std::fill(outL, outL + n, 0.0f);
            std::fill(outR, outR + n, 0.0f);
        }
        audioInside.store(false);
        return;
    }

    // The block tracker sees the lengths handed on to the convolver.
    blockTracker.track(std::min(n, piece));

    const int mode = revMode.load(std::memory_order_relaxed);
    if (wetParked.load()) {
        // Read before the flag is acknowledged: this block stays out of the wet state.
        parkSeen.store(true);
        if (mode >= 0 && mode <= 3) {
            for (int offset = 0; offset < n; offset += piece) {
                const int len = std::min(piece, n - offset);
                replacing ? runDryOnly<true>(mode, g, inL + offset, inR + offset, outL + offset, outR + offset, len)
                          : runDryOnly<false>(mode, g, inL + offset, inR + offset, outL + offset, outR + offset, len);
            }
            publishMeters();
        } else if (replacing) {
            std::fill(outL, outL + n, 0.0f);
            std::fill(outR, outR + n, 0.0f);
        }
    } else if (mode < 0 || mode > 3) {
        if (replacing) {
            std::fill(outL, outL + n, 0.0f);
            std::fill(outR, outR + n, 0.0f);
        }
    } else {
        for (int offset = 0; offset < n; offset += piece) {
            const int len = std::min(piece, n - offset);
            processPiece(mode, g, inL + offset, inR + offset, outL + offset, outR + offset, len, replacing);
        }
    }
    audioInside.store(false);
}

void ReverbEngine::processPiece(int mode, float g, const float* inL, const float* inR, float* outL,
                                float* outR, int n, bool replacing) {
    blockPrologue(mode);
    switch (mode) {
    case 0:
        replacing ? runMode0<true>(g, inL, inR, outL, outR, n) : runMode0<false>(g, inL, inR, outL, outR, n);
        break;
    case 1:
        replacing ? runMode1<true>(g, inL, inR, outL, outR, n) : runMode1<false>(g, inL, inR, outL, outR, n);
        break;
    case 2:
        replacing ? runMode2<true>(g, inL, inR, outL, outR, n) : runMode2<false>(g, inL, inR, outL, outR, n);
        break;
    default:
        replacing ? runMode3<true>(g, inL, inR, outL, outR, n) : runMode3<false>(g, inL, inR, outL, outR, n);
        break;
    }
    publishMeters();
}

void ReverbEngine::blockPrologue(int mode) {
    inputFade.snap();
    wetFade.snap();
    eq.flushBelow(1e-6f);
    if (mode == 1 || mode == 3) {
        tailLowLanes.flushBelow(1e-12f);
        tailHighLanes.flushBelow(1e-12f);
    }
    if (mode == 1 || mode == 2 || mode == 3) {
        for (auto& s : colourLP)
            s.flushBelow(1e-12f);
    }
}

void ReverbEngine::publishMeters() {
    for (int i = 0; i < 4; ++i)
        meters[i].store(followers[i].value, std::memory_order_relaxed);
}

void ReverbEngine::runConvolver(int n) {
    // Announce the call before reading the flag; the other thread clears the flag before it
    // waits for this one, so it never re-initialises the convolver during the call.
    inConvolver.store(true);
    const bool active = convolverActive.load();
    if (active && convolver.isReady()) {
        float* inputs[2] = {convInL.get(), convInR.get()};
        float* outputs[2] = {convOutL.get(), convOutR.get()};
        convolver.process(true, n, inputs, outputs);
    } else {
        // Nothing to play: the wet buffers must not repeat an old block.
        std::fill(convOutL.get(), convOutL.get() + n, 0.0f);
        std::fill(convOutR.get(), convOutR.get() + n, 0.0f);
    }
    inConvolver.store(false);
    convolverSeenActive.store(active);
}

template <bool Replacing>
inline void ReverbEngine::outputStage(float wL, float wR, float dL, float dR, float* outL, float* outR,
                                      int i) {
    float eL = wL;
    float eR = wR;
    eq.process(eL, eR);
    const float oL = eL * outWidth[0] + eR * outWidth[2];
    const float oR = eL * outWidth[1] + eR * outWidth[3];
    const float c2 = wetFade.advance();
    const float yL = oL * wetGain * c2 + dL * dryGain;
    const float yR = oR * wetGain * c2 + dR * dryGain;
    followers[2].process(yL);
    followers[3].process(yR);
    if (Replacing) {
        outL[i] = yL;
        outR[i] = yR;
    } else {
        outL[i] += yL;
        outR[i] += yR;
    }
}

inline void ReverbEngine::networkStep(float tapL, float tapR, float t, float c, float& aL, float& aR) {
    // The four feedback paths run in the lanes of one vector, in the order of the chains they feed:
    // lane 0 takes m0 through the first tail filters, lane 1 m3, lane 2 m2, lane 3 m1.
    const Float4 s = chainOut;
    const Float4 a = {s[0], s[2], -s[2], s[0]};
    const Float4 b = {s[1], s[3], s[3], s[1]};
    // m0 = (s0 - s1) c, m3 = (s2 - s3) c, m2 = (-s2 - s3) c, m1 = (s0 + s1) c.
    const Float4 m = (a + b * Float4{-1.0f, -1.0f, -1.0f, 1.0f}) * c;
    const Float4 fb = tailLowLanes.lowpass(m) * tailLoMul + tailHighLanes.highpass(m) * tailHiMul + m * t;
    const Float4 inputs = fb * 0.7f + Float4{tapL, tapR, tapL, tapR};
    Float4 mid, end;
    network.process(inputs, mid, end);
    aL = (mid[0] + mid[2]) * ambienceMid + (s[0] + s[2]) * ambienceEnd;
    aR = (mid[1] + mid[3]) * ambienceMid + (s[1] + s[3]) * ambienceEnd;
    chainOut = end;
}

template <bool Replacing>
void ReverbEngine::runMode0(float g, const float* inL, const float* inR, float* outL, float* outR, int n) {
    const float gIR = irStage.gain();
    float* cL = convInL.get();
    float* cR = convInR.get();
    for (int i = 0; i < n; ++i) {
        const float xL = g * inL[i] + kAntiDenormal;
        const float xR = g * inR[i] + kAntiDenormal;
        float yL, yR;
        inputStage(xL, xR, yL, yR);
        cL[i] = tapRingL.processPre(yL) * gIR;
        cR[i] = tapRingR.processPre(yR) * gIR;
    }
    runConvolver(n);
    const float* wL = convOutL.get();
    const float* wR = convOutR.get();
    for (int i = 0; i < n; ++i) {
        dryLine.process(g * inL[i] + kAntiDenormal, g * inR[i] + kAntiDenormal);
        outputStage<Replacing>(wL[i], wR[i], dryLine.outL, dryLine.outR, outL, outR, i);
    }
}

template <bool Replacing>
void ReverbEngine::mixWithConvolver(float g, const float* inL, const float* inR, float* outL, float* outR,
                                    int n, float convolverGain, float algorithmGain) {
    const float* wL = convOutL.get();
    const float* wR = convOutR.get();
    const float* aLbuf = algoL.get();
    const float* aRbuf = algoR.get();
    for (int i = 0; i < n; ++i) {
        dryLine.process(g * inL[i] + kAntiDenormal, g * inR[i] + kAntiDenormal);
        wetLine.process(aLbuf[i], aRbuf[i]);
        outputStage<Replacing>(wL[i] * convolverGain + wetLine.outL * algorithmGain,
                               wR[i] * convolverGain + wetLine.outR * algorithmGain, dryLine.outL,
                               dryLine.outR, outL, outR, i);
    }
}

template <bool Replacing>
void ReverbEngine::runMode1(float g, const float* inL, const float* inR, float* outL, float* outR, int n) {
    const float gIR = irStage.gain();
    const float t = param(ParamId::TailMainTime);
    float* cL = convInL.get();
    float* cR = convInR.get();
    float* aLbuf = algoL.get();
    float* aRbuf = algoR.get();
    for (int i = 0; i < n; ++i) {
        const float xL = g * inL[i] + kAntiDenormal;
        const float xR = g * inR[i] + kAntiDenormal;
        float yL, yR;
        const float c = inputStage(xL, xR, yL, yR);
        float tailL, preL, tailR, preR;
        tapRingL.processTailPre(yL, tailL, preL);
        tapRingR.processTailPre(yR, tailR, preR);
        float aL, aR;
        networkStep(tailL, tailR, t, c, aL, aR);
        aLbuf[i] = colourLP[0].lowpass(aL);
        aRbuf[i] = colourLP[1].lowpass(aR);
        cL[i] = preL * gIR;
        cR[i] = preR * gIR;
    }
    runConvolver(n);
    mixWithConvolver<Replacing>(g, inL, inR, outL, outR, n, erGain, tailGain);
}

template <bool Replacing>
void ReverbEngine::runMode2(float g, const float* inL, const float* inR, float* outL, float* outR, int n) {
    const float gIR = irStage.gain();
    float* cL = convInL.get();
    float* cR = convInR.get();
    float* aLbuf = algoL.get();
    float* aRbuf = algoR.get();
    for (int i = 0; i < n; ++i) {
        const float xL = g * inL[i] + kAntiDenormal;
        const float xR = g * inR[i] + kAntiDenormal;
        float yL, yR;
        inputStage(xL, xR, yL, yR);
        float preL, erL, preR, erR;
        tapRingL.processPreReflections(yL, preL, erL);
        tapRingR.processPreReflections(yR, preR, erR);
        cL[i] = preL * gIR;
        cR[i] = preR * gIR;
        aLbuf[i] = colourLP[0].lowpass(erL);
        aRbuf[i] = colourLP[1].lowpass(erR);
    }
    runConvolver(n);
    mixWithConvolver<Replacing>(g, inL, inR, outL, outR, n, tailGain, erGain);
}

template <bool Replacing>
void ReverbEngine::runMode3(float g, const float* inL, const float* inR, float* outL, float* outR, int n) {
    convolverSeenActive.store(convolverActive.load());
    const float t = param(ParamId::TailMainTime);
    for (int i = 0; i < n; ++i) {
        // The whole reverb is fed from the latency-delayed dry signal.
        dryLine.process(g * inL[i] + kAntiDenormal, g * inR[i] + kAntiDenormal);
        const float dL = dryLine.outL;
        const float dR = dryLine.outR;
        float yL, yR;
        const float c = inputStage(dL, dR, yL, yR);
        float tailL, erL, tailR, erR;
        tapRingL.processTailReflections(yL, tailL, erL);
        tapRingR.processTailReflections(yR, tailR, erR);
        float aL, aR;
        networkStep(tailL, tailR, t, c, aL, aR);
        const float wL = colourLP[0].lowpass(erL * erGain + aL * tailGain);
        const float wR = colourLP[1].lowpass(erR * erGain + aR * tailGain);
        outputStage<Replacing>(wL, wR, dL, dR, outL, outR, i);
    }
}

template <bool Replacing>
void ReverbEngine::runDryOnly(int mode, float g, const float* inL, const float* inR, float* outL, float* outR,
                              int n) {
    // What the modes give with the wet signal faded out: the latency-delayed dry signal, metered
    // where the modes meter their input and output.
    for (int i = 0; i < n; ++i) {
        const float xL = g * inL[i] + kAntiDenormal;
        const float xR = g * inR[i] + kAntiDenormal;
        dryLine.process(xL, xR);
        const float dL = dryLine.outL;
        const float dR = dryLine.outR;
        followers[0].process(mode == 3 ? dL : xL);
        followers[1].process(mode == 3 ? dR : xR);
        const float yL = dL * dryGain;
        const float yR = dR * dryGain;
        followers[2].process(yL);
        followers[3].process(yR);
        if (Replacing) {
            outL[i] = yL;
            outR[i] = yR;
        } else {
            outL[i] += yL;
            outR[i] += yR;
        }
    }
}

// ---- Impulse response ---------------------------------------------------------------------------

void ReverbEngine::updateIRGain() {
    irStage.updateGain(playImportIR.load(std::memory_order_relaxed));
}

bool ReverbEngine::loadIR(float** samples, const ModelChannelSummary& summary, const ModelChannelEntry* entries,
                          bool directSwitch, bool removeSilence, float /*gain: already in summary.minGain*/,
                          int mode) {
    // A Rev Mode value beyond the modes must not make the load fail: the mode that the engine
    // is playing or switching to is kept.
    if (mode < 0 || mode > 3)
        mode = requestedMode.load();
    if (!irStage.load(samples, summary, entries, directSwitch, removeSilence))
        return false;
    requestedMode = mode;
    requestModeChange();
    return true;
}

void ReverbEngine::renderTail() {
    const int target = targetMode.load();
    // The crossover of mode 2 is the largest reflection delay that mode will play.
    int offsets[2][kNumPatternTaps];
    float gains[2][kNumPatternTaps];
    const int reflectionEnd = computeERPattern(target, offsets, gains);
    irStage.render(params, sampleRate, playImportIR.load(std::memory_order_relaxed), target, reflectionEnd);
}

int ReverbEngine::initConvolver() {
    // The convolver's block: the declared one with a fixed latency; without latency the host's
    // actual block once ten equal blocks have been seen, else the declared one.
    int block = blockSize;
    if (latencyMode == 0) {
        // The tracker's fields are stored one by one by the audio thread: a count without its
        // length falls back to the declared size.
        const int last = blockTracker.lastLength.load(std::memory_order_relaxed);
        const bool steady = blockTracker.equalCount.load(std::memory_order_relaxed) >= 9 && last >= 1;
        block = steady ? last : blockTracker.declaredLength.load(std::memory_order_relaxed);
    }
    if (block <= 0)
        block = 1024;
    return irStage.initConvolver(convolver, block, latencyExponent(latencyMode),
                                 playImportIR.load(std::memory_order_relaxed));
}
