// The engine's impulse-response half: taking over the loaded channels, rendering them for the
// target mode and rate, and handing the result to the convolver. GUI thread only; the audio
// thread never touches these buffers while the convolver is off.
#include "ReverbEngine.h"

#include "ModelStore.h"
#include "SaturatingTrunc.h"

#include <algorithm>
#include <cmath>

void ReverbEngine::updateIRGain() {
    const float base = irBaseGain.load(std::memory_order_relaxed);
    const float import = importGain.load(std::memory_order_relaxed);
    irGain.store(playImportIR.load(std::memory_order_relaxed)
                     ? base * std::pow(10.0f, (import * 48.0f - 24.0f) * 0.05f)
                     : base,
                 std::memory_order_relaxed);
}

bool ReverbEngine::loadIR(float** samples, const ModelChannelSummary& summary,
                          const ModelChannelEntry* entries, bool directSwitch, bool removeSilence,
                          float /*gain: already in summary.minGain*/, int mode) {
    // A Rev Mode value beyond the modes must not make the load fail: the mode that the engine
    // is playing or switching to is kept.
    if (mode < 0 || mode > 3)
        mode = requestedMode.load();
    const int count = summary.entryCount;
    if (count != 0 && count != 2 && count != 4)
        return false;
    if (count != 0 && (!samples || !entries))
        return false;
    for (int k = 0; k < count; ++k)
        if (!samples[k])
            return false;
    // The start index comes from file data: it is kept inside the channels.
    const int minLength = std::max(summary.minLength, 0);
    const int start = removeSilence ? std::min(std::max(summary.minPeakIndex, 0), minLength) : 0;
    const int len = minLength - start;
    bool loaded = false;
    if (count != 0 && len >= 1 && irBuffers.allocate(count, len)) {
        irChannels = count;
        irLength = len;
        irNormGain = summary.minGain;
        irSampleRate = static_cast<float>(summary.sampleRate);
        for (int k = 0; k < count; ++k) {
            RenderParams& p = renderParams[k];
            p.irRate = irSampleRate;
            p.length = len;
            // The analysed end of the direct sound counts from the channel's first sample: it is
            // kept relative to the copied start and converted to the engine's rate at each render,
            // so that a later sample-rate change cuts the same stretch of sound.
            irDirectEnd[k] = std::max(entries[k].directEnd - start, 0);
            p.keepDirect = !directSwitch;
            p.reserved = 0;
            std::copy(samples[k] + start, samples[k] + start + len, irBuffers.channel(k));
        }
        loaded = true;
    }
    if (!loaded) {
        // No channels (or none that could be held): the convolver plays nothing.
        irBuffers.clear();
        irChannels = 0;
        irLength = 0;
    }
    irLoaded = loaded;
    requestedMode = mode;
    irRendered = false;
    convolverReady = false;
    requestModeChange();
    return true;
}

void ReverbEngine::renderTail() {
    irRendered = false;
    convolverReady = false;
    if (irChannels != 2 && irChannels != 4)
        return;
    renderLen = renderLength(irLength, irSampleRate, sampleRate, params[33]);
    if (renderLen < 1 || !renderOut.allocate(irChannels, renderLen))
        return;
    const int target = targetMode.load();
    // The crossover of mode 2 is the largest reflection delay that mode will play.
    int offsets[2][kNumPatternTaps];
    float gains[2][kNumPatternTaps];
    const int reflectionEnd = computeERPattern(target, offsets, gains);
    const float* channels[kMaxIRChannels];
    float* outs[kMaxIRChannels];
    const double ratio = irSampleRate > 0.0f ? static_cast<double>(sampleRate) / irSampleRate : 0.0;
    for (int k = 0; k < irChannels; ++k) {
        renderParams[k].directEnd = truncToInt(irDirectEnd[k] * ratio);
        setRenderTarget(renderParams[k], params, sampleRate, renderLen,
                        playImportIR.load(std::memory_order_relaxed), target, reflectionEnd);
        channels[k] = irBuffers.channel(k);
        outs[k] = renderOut.channel(k);
    }
    // A response with a channel missing would play lopsided: when one channel cannot be
    // rendered, none is handed to the convolver, which then stays silent.
    if (!renderChannels(renderUnits, channels, outs, renderParams, irChannels))
        return;
    irRendered = true;
}

int ReverbEngine::initConvolver() {
    if (irChannels != 2 && irChannels != 4)
        return irChannels - 4;
    if (renderOut.channels() != irChannels || renderLen < 1)
        return Convolver::kErrLength;
    if (!convIR.allocate(irChannels, renderLen))
        return Convolver::kErrOutOfMemory;
    for (int k = 0; k < irChannels; ++k)
        std::copy(renderOut.channel(k), renderOut.channel(k) + renderLen, convIR.channel(k));
    irBaseGain.store(irNormGain, std::memory_order_relaxed);
    updateIRGain();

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
    int length = 0;
    for (int k = 0; k < irChannels; ++k) {
        const int used = renderParams[k].usedLen;
        length = std::max(length, used < 0 ? renderLen : used);
    }
    length = std::min(length, renderLen);
    static const int kLatencyExponents[3] = {0, 11, 13};
    const int result = convolver.init(2, irChannels, 2, block, irChannels == 4 ? 3 : 2, length,
                                      convIR.pointers(), true, true, kLatencyExponents[latencyMode]);
    convolverReady = true;
    return result;
}
