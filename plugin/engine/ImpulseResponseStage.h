// The engine's impulse-response stage: the loaded channels, their rendering for the mode and rate
// being switched to, the copy handed to the convolver, and the gain of the convolver's input.
// GUI thread only, except gain(), which the audio thread reads once per block; the audio thread
// never touches the buffers while the convolver is off.
#pragma once

#include "IRChannelBuffers.h"
#include "IRRenderUnit.h"

#include <atomic>

class Convolver;
class ReverbEngineTestAccess;
struct ModelChannelSummary;
struct ModelChannelEntry;

class ImpulseResponseStage {
public:
    static constexpr int kMaxChannels = IRChannelBuffers::kMaxChannels;

    // Copies the described channels (summary.entryCount of them, 0, 2 or 4) from the analysed
    // start on; false, with nothing changed, for another count or a missing channel. Channels that
    // cannot be held leave the stage empty (the convolver then plays nothing). Either way the
    // last rendering and the convolver set-up are stale afterwards.
    bool load(float** samples, const ModelChannelSummary& summary, const ModelChannelEntry* entries,
              bool directSwitch, bool removeSilence);
    // Renders the loaded channels from the host parameters (ids 0-60) for targetMode at
    // engineRate; reflectionEnd is the largest reflection delay of that mode's pattern.
    void render(const float* params, float engineRate, bool playImportIR, int targetMode, int reflectionEnd);
    // Hands the rendered channels to the convolver with the given block and latency exponent;
    // the convolver's result (negative for errors, Convolver::kErrOutOfMemory when even the copy
    // could not be made).
    int initConvolver(Convolver& convolver, int block, int latencyExponent, bool playImportIR);

    // IRImportGain (0..1) as stored by setParameter; updateGain applies it while an import plays.
    void setImportGain(float v) { _importGain.store(v, std::memory_order_relaxed); }
    void updateGain(bool playImportIR);
    // The gain of the convolver's input: the response's normalisation, times the import gain
    // while an import plays. Read by the audio thread.
    float gain() const { return _gain.load(std::memory_order_relaxed); }

    bool isLoaded() const { return _loaded; }
    bool isRendered() const { return _rendered; }
    bool isConvolverReady() const { return _convolverReady; }
    // The state machine drops the rendering or the convolver set-up when it starts again.
    void dropRendering() { _rendered = false; }
    void dropConvolverSetUp() { _convolverReady = false; }

    int channels() const { return _channels; }
    int renderLength() const { return _renderLen; }
    const float* rendered(int k) const { return _renderOut.channel(k); }

private:
    friend class ReverbEngineTestAccess;

    int _channels = 0;
    int _length = 0;
    float _sampleRate = 0.0f;
    float _normGain = 0.0f;
    IRChannelBuffers _buffers;
    bool _loaded = false;
    bool _rendered = false;
    bool _convolverReady = false;
    int _renderLen = 0;
    IRChannelBuffers _renderOut;
    IRChannelBuffers _convIR;
    int _directEnd[kMaxChannels] = {}; // end of the direct sound in loaded-channel samples
    RenderParams _renderParams[kMaxChannels];
    IRRenderUnit _renderUnits[kMaxChannels];
    // Written from setParameter (any thread) and the GUI thread; _gain is read by the audio thread.
    std::atomic<float> _baseGain{0.0f};
    std::atomic<float> _importGain{0.5f};
    std::atomic<float> _gain{0.0f};
};
