// Rendering of one impulse-response channel for the convolver: upsampling by 2 with a zero-phase
// lowpass and band shaping (prepare), then resampling to the engine's rate with early-part
// spread, size, tail shortening or lengthening, direct-sound removal, the cut that the reverb
// mode needs, the length, attack and decay envelopes and reversal (render). GUI thread only.
#pragma once

#include "IRRenderLanes.h"
#include "OnePoleSection.h"
#include "OversampleFilter.h"

#include <memory>

// What one channel is rendered with. The defaults render neutrally (no shaping, no cut).
struct RenderParams {
    float irRate = 44100.0f;     // sample rate of the loaded channel
    float engineRate = 44100.0f; // sample rate of the engine
    int length = 0;              // channel length in samples
    int renderLen = 0;           // length of the output buffer
    int usedLen = 0;             // the length actually needed; lowered while rendering
    int directEnd = 0;           // end of the direct sound in engine samples
    int reserved = 0;            // always 0
    int crossover = 0;           // end of the early part in engine samples
    float directivity = 0.0f;    // Directivity
    float erTailBal = 0.5f;      // ERTailBal
    float lengthParam = 1.0f;    // Length
    float attackTime = 0.0f;     // AttackTime
    float attackSlope = 0.5f;    // AttackSlope
    float decayTime = 1.0f;      // DecayTime
    float decaySlope = 0.5f;     // DecaySlope
    bool notImport = true;       // a model is played, not an imported response
    bool keepDirect = true;      // the direct sound stays in
    bool reverse = false;
    float spread = 1.0f;   // IR Spread
    float size = 1.0f;     // IR Size
    float mainTime = 0.5f; // IRMainTime
    float loTime = 0.5f;   // IRLoTime
    float hiTime = 0.5f;   // IRHiTime
    float loFreq = 0.738561f;
    float hiFreq = 0.477121f;
    int targetMode = 0; // the reverb mode the response is rendered for
};

class IRRenderUnit {
public:
    IRRenderUnit();
    IRRenderUnit(const IRRenderUnit&) = delete;
    IRRenderUnit& operator=(const IRRenderUnit&) = delete;

    // Fills the work buffer from channel (p.length samples at p.irRate). Answers false, leaving
    // the unit empty, when there is nothing to render or the work buffer cannot be allocated.
    bool prepare(const float* channel, const RenderParams& p);
    // Writes p.renderLen samples at p.engineRate into out and lowers p.usedLen to what is needed.
    void render(float* out, RenderParams& p);

    int outLen() const { return _outLen; }
    int total() const { return _total; }
    const float* work() const { return _work.get(); }

private:
    friend bool prepareChannels(IRRenderUnit* units, const float* const* channels, const RenderParams* params,
                                int count, bool allowWide);

    // prepare's allocation and design; the passes follow in runPasses or in the lanes of a group.
    bool setUp(const float* channel, const RenderParams& p);
    void runPasses(const float* channel);
    void describeLane(const float* channel, LaneChannel& lane, LaneLayout& layout) const;
    float shaped(float y);

    int _n = 0;
    int _outLen = 0;
    int _total = 0;
    int _pad = 4096;
    int _lead = 16;
    std::unique_ptr<float[]> _work;
    OversampleFilter _filter;
    float _cutoff = 0.49f;
    float _backGain = 2.0f;
    int _factor = 2;
    OnePoleSection _lowBand;
    OnePoleSection _highBand;
    // Band shaping of the last prepare.
    bool _shaping = false;
    float _lowGain = 0.0f;
    float _highGain = 0.0f;
};

// The length of the rendered channels: the loaded length at the engine's rate, with room for a
// lengthened tail when mainTime is above 0.5. 0 when the rates are not positive or the length
// does not fit an int.
int renderLength(int irLength, float irRate, float engineRate, float mainTime);

// Sets the fields of p that follow the engine's parameters (ids 0-60) and the reverb mode being
// switched to; erMaxDelay is the largest reflection tap delay of the current pattern. The fields
// that describe the loaded channel (irRate, length, directEnd, keepDirect) are left as they are.
void setRenderTarget(RenderParams& p, const float* params, float engineRate, int renderLen, bool playImportIR,
                     int targetMode, int erMaxDelay);

// Prepares count channels as units[k].prepare(channels[k], params[k]) does, with identical
// results; channels of the same length run together in the lanes of one vector (allowWide: with
// 256-bit registers where the processor has them). Answers false when any channel could not be
// prepared.
bool prepareChannels(IRRenderUnit* units, const float* const* channels, const RenderParams* params, int count,
                     bool allowWide = true);

// Prepares and renders count channels in turn (units[k] renders channels[k] into outs[k] with
// params[k]) on the calling thread: the plug-in starts no threads of its own. Answers false when any channel could not be prepared (that
// channel's output is then silent); the caller drops the whole response.
bool renderChannels(IRRenderUnit* units, const float* const* channels, float* const* outs,
                    RenderParams* params, int count);
