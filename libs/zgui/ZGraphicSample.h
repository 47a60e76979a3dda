#pragma once

#include "ZGraphicLineBase.h"

struct ZSampleBuffer;

// A waveform: one vertical stroke per pixel column from the smallest to the largest sample of
// that column, on a signed square-root amplitude scale that enlarges quiet parts; with no more
// samples than columns, an antialiased line from sample to sample. Larger values are higher up.
// The image belongs to this one graphic: a new buffer releases it so the next paint draws anew.
class ZGraphicSample : public ZGraphicLineBase {
public:
    explicit ZGraphicSample(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicLineBase(parent, name) {}
    // No sample buffer; the reversed flag.
    ZGraphicSample(const ZGraphicSample& other);
    // Frees the buffer record (and its samples when it owns them).
    ~ZGraphicSample() override;
    ZGUI_CLASS(ZGraphicSample, ZGraphicLineBase)

    // False without a buffer; else the waveform in white, coloured by the fill style.
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicSample(*this); }

    // The buffer render draws.
    virtual ZSampleBuffer* sampleBuffer() { return _sampleBuffer; }
    // Takes the record (may be null), frees the previous one unless it is the same, and releases
    // the rendered image.
    virtual void setSampleBuffer(ZSampleBuffer* buffer);

    bool reversed() const { return _reversed; }
    // Mirrors the waveform left to right; on a change the image is released and invalidated.
    void setReversed(bool reversed);

    // The buffer's waveform in opaque white into target (sized and cleared by the caller).
    // Columns 0 .. width - 2 are drawn; the rightmost stays empty. Samples that are not finite
    // read 0, all are limited to the buffer's value range, and nothing is drawn for an empty or
    // non-finite range or indices outside the buffer.
    void drawWaveform(CPImage* target, const ZSampleBuffer& buffer) const;

private:
    ZSampleBuffer* _sampleBuffer = nullptr;
    bool _reversed = false;
};
