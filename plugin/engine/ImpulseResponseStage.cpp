#include "ImpulseResponseStage.h"

#include "Convolver.h"
#include "ModelStore.h"
#include "ParamTables.h"
#include "ParamValues.h"
#include "SaturatingTrunc.h"

#include <algorithm>
#include <cmath>

void ImpulseResponseStage::updateGain(bool playImportIR) {
    const float base = _baseGain.load(std::memory_order_relaxed);
    const float import = _importGain.load(std::memory_order_relaxed);
    _gain.store(playImportIR ? base * importGainFactor(import) : base, std::memory_order_relaxed);
}

bool ImpulseResponseStage::load(float** samples, const ModelChannelSummary& summary,
                                const ModelChannelEntry* entries, bool directSwitch, bool removeSilence) {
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
    if (count != 0 && len >= 1 && _buffers.allocate(count, len)) {
        _channels = count;
        _length = len;
        _normGain = summary.minGain;
        _sampleRate = static_cast<float>(summary.sampleRate);
        for (int k = 0; k < count; ++k) {
            RenderParams& p = _renderParams[k];
            p.irRate = _sampleRate;
            p.length = len;
            // The analysed end of the direct sound counts from the channel's first sample: it is
            // kept relative to the copied start and converted to the engine's rate at each render,
            // so that a later sample-rate change cuts the same stretch of sound.
            _directEnd[k] = std::max(entries[k].directEnd - start, 0);
            p.keepDirect = !directSwitch;
            p.reserved = 0;
            std::copy(samples[k] + start, samples[k] + start + len, _buffers.channel(k));
        }
        loaded = true;
    }
    if (!loaded) {
        // No channels (or none that could be held): the convolver plays nothing.
        _buffers.clear();
        _channels = 0;
        _length = 0;
    }
    _loaded = loaded;
    _rendered = false;
    _convolverReady = false;
    return true;
}

void ImpulseResponseStage::render(const float* params, float engineRate, bool playImportIR, int targetMode,
                                  int reflectionEnd) {
    _rendered = false;
    _convolverReady = false;
    if (_channels != 2 && _channels != 4)
        return;
    _renderLen = ::renderLength(_length, _sampleRate, engineRate, params[toIndex(ParamId::IRMainTime)]);
    if (_renderLen < 1 || !_renderOut.allocate(_channels, _renderLen))
        return;
    const float* channels[kMaxChannels];
    float* outs[kMaxChannels];
    const double ratio = _sampleRate > 0.0f ? static_cast<double>(engineRate) / _sampleRate : 0.0;
    for (int k = 0; k < _channels; ++k) {
        _renderParams[k].directEnd = truncToInt(_directEnd[k] * ratio);
        setRenderTarget(_renderParams[k], params, engineRate, _renderLen, playImportIR, targetMode, reflectionEnd);
        channels[k] = _buffers.channel(k);
        outs[k] = _renderOut.channel(k);
    }
    // A response with a channel missing would play lopsided: when one channel cannot be
    // rendered, none is handed to the convolver, which then stays silent.
    if (!renderChannels(_renderUnits, channels, outs, _renderParams, _channels))
        return;
    _rendered = true;
}

int ImpulseResponseStage::initConvolver(Convolver& convolver, int block, int latencyExponent, bool playImportIR) {
    if (_channels != 2 && _channels != 4)
        return _channels - 4;
    if (_renderOut.channels() != _channels || _renderLen < 1)
        return Convolver::kErrLength;
    if (!_convIR.allocate(_channels, _renderLen))
        return Convolver::kErrOutOfMemory;
    for (int k = 0; k < _channels; ++k)
        std::copy(_renderOut.channel(k), _renderOut.channel(k) + _renderLen, _convIR.channel(k));
    _baseGain.store(_normGain, std::memory_order_relaxed);
    updateGain(playImportIR);

    int length = 0;
    for (int k = 0; k < _channels; ++k) {
        const int used = _renderParams[k].usedLen;
        length = std::max(length, used < 0 ? _renderLen : used);
    }
    length = std::min(length, _renderLen);
    const int result = convolver.init(2, _channels, 2, block, _channels == 4 ? 3 : 2, length, _convIR.pointers(),
                                      true, true, latencyExponent);
    _convolverReady = true;
    return result;
}
