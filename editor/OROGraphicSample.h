#pragma once

#include "ZGraphicSample.h"
#include "ZSampleBuffer.h"

class ReverbEffect;

// The waveform of one channel of the effect's current impulse response: the loaded model's, or
// the imported one's for a graphic whose name holds "Import". It keeps no copy of the samples;
// every render reads them from the effect, so the image must be released when they change.
class OROGraphicSample : public ZGraphicSample {
public:
    explicit OROGraphicSample(ZGraphicBase* parent = nullptr, const char* name = nullptr);
    // The effect, channel, import flag and the buffer's fields (never owning the samples).
    OROGraphicSample(const OROGraphicSample& other);
    ~OROGraphicSample() override;
    ZGUI_CLASS(OROGraphicSample, ZGraphicSample)

    void finishLoad() override {}
    ZGraphicBase* clone() const override { return new OROGraphicSample(*this); }
    // The shown channel's samples, or null outside an editor window or without a channel.
    ZSampleBuffer* sampleBuffer() override;

    int channel() const { return _channel; }
    void setChannel(int channel) { _channel = channel; }
    bool isImport() const { return _isImport; }
    ReverbEffect* effect() const { return _effect; }

private:
    // The effect of the editor window above the graphic; null when there is none.
    ReverbEffect* lookUpEffect();

    ZSampleBuffer _buffer;
    ReverbEffect* _effect = nullptr;
    int _channel = 0;
    bool _isImport = false;
};
