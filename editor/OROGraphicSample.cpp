/*
 * Gives the waveform graphic a view of the effect's impulse response. sampleBuffer gets the effect
 * through lookUpEffect, asks it for the import or the model response and points the single _buffer
 * at the chosen channel. Each successful call refills that buffer, so a pointer returned earlier
 * shows the newest state too.
 */
#include "OROGraphicSample.h"

#include "OROWindow.h"
#include "ReverbEffect.h"

OROGraphicSample::OROGraphicSample(ZGraphicBase* parent, const char* name) : ZGraphicSample(parent, name) {}

OROGraphicSample::OROGraphicSample(const OROGraphicSample& other)
    : ZGraphicSample(other), _effect(other._effect), _channel(other._channel), _isImport(other._isImport) {
    _buffer.samples = other._buffer.samples;
    _buffer._count = other._buffer._count;
    _buffer.first = other._buffer.first;
    _buffer.last = other._buffer.last;
    _buffer.minValue = other._buffer.minValue;
    _buffer.maxValue = other._buffer.maxValue;
}

OROGraphicSample::~OROGraphicSample() = default;

ReverbEffect* OROGraphicSample::lookUpEffect() {
    // Only a found effect is remembered; a graphic asked before it sits in an editor window
    // searches again on the next call.
    if (_effect)
        return _effect;
    ZCtrlBase* owner = findOwnerControl();
    ZGUIBase* window = owner ? owner->findAncestorOfClass("OROWindow") : nullptr;
    if (!window)
        return nullptr;
    // The cast relies on the search by class name above.
    _effect = static_cast<OROWindow*>(window)->effect();
    // Decided once: the layouts name the import page's waveform "ImportSampleLine".
    _isImport = name().find("Import") != std::string::npos;
    return _effect;
}

ZSampleBuffer* OROGraphicSample::sampleBuffer() {
    ReverbEffect* effect = lookUpEffect();
    if (!effect)
        return nullptr;
    IRInfo info;
    info.sampleRate = 44100;
    if (_isImport)
        effect->getImportIRInfo(info);
    else
        effect->getModelIRInfo(info);
    if (!info.samples || info.channels <= 0)
        return nullptr;
    // A channel the response does not have (a record from another model, or negative) shows the
    // first one.
    const int channel = _channel >= 0 && _channel < info.channels ? _channel : 0;
    float* samples = info.samples[channel];
    if (!samples || info.length <= 0)
        return nullptr;
    _buffer.samples = samples;
    _buffer._count = info.length;
    _buffer.ownsSamples = false;
    // The last index is inclusive: 1000 samples give 999.
    _buffer.last = info.length - 1;
    return &_buffer;
}
