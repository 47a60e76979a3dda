#pragma once

// The blit modes: small pixel rules over ZBlitMode, each with its layout attributes and key.

#include "ZBlitMode.h"

// t := s.
class ZBMCopy : public ZBlitMode {
public:
    ZGUI_CLASS(ZBMCopy, ZBlitMode)
    ZBlitMode* clone() const override { return new ZBMCopy(*this); }
    void blit(CPImage* target, const ZBlitRequest& r) override;
};

// Source over target by the source's alpha; the default of every graphic.
class ZBMAlphaBlend : public ZBlitMode {
public:
    ZGUI_CLASS(ZBMAlphaBlend, ZBlitMode)
    ZBlitMode* clone() const override { return new ZBMAlphaBlend(*this); }
    void blit(CPImage* target, const ZBlitRequest& r) override;
    // The blend of one pixel.
    static uint32_t blend(uint32_t t, uint32_t s);
};

// A mode with one Threshold field: read and written as "Threshold", part of the key.
class ZBMThresholdMode : public ZBlitMode {
public:
    void appendImageKey(ZImageKeyBuffer& key) const override;
    void setThreshold(int t) override { _threshold = t; }
    int threshold() const override { return _threshold; }
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }

protected:
    explicit ZBMThresholdMode(int defaultThreshold) : _threshold(defaultThreshold), _default(defaultThreshold) {}

    int _threshold;
    int _default;
};

// Clears the target (transparent black) where the source alpha reaches Threshold.
class ZBMAlphaCut : public ZBMThresholdMode {
public:
    ZBMAlphaCut() : ZBMThresholdMode(255) {}
    ZGUI_CLASS(ZBMAlphaCut, ZBlitMode)
    ZBlitMode* clone() const override { return new ZBMAlphaCut(*this); }
    void blit(CPImage* target, const ZBlitRequest& r) override;
};

// Copies the source where its alpha exceeds Threshold.
class ZBMAlphaCopy : public ZBMThresholdMode {
public:
    ZBMAlphaCopy() : ZBMThresholdMode(0) {}
    ZGUI_CLASS(ZBMAlphaCopy, ZBlitMode)
    ZBlitMode* clone() const override { return new ZBMAlphaCopy(*this); }
    void blit(CPImage* target, const ZBlitRequest& r) override;
};

// The alpha blend with the source and target alphas scaled first.
class ZBMWeightedAlphaBlend : public ZBlitMode {
public:
    ZGUI_CLASS(ZBMWeightedAlphaBlend, ZBlitMode)
    ZBlitMode* clone() const override { return new ZBMWeightedAlphaBlend(*this); }
    void appendImageKey(ZImageKeyBuffer& key) const override;
    void blit(CPImage* target, const ZBlitRequest& r) override;
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }

    virtual void setSourceAlphaMultiplier(float m);
    virtual float sourceAlphaMultiplier();
    virtual void setDestAlphaMultiplier(float m);
    virtual float destAlphaMultiplier();

private:
    void updateFactors();

    float _sourceAlphaMultiplier = 1.0f;
    float _destAlphaMultiplier = 1.0f;
    int _sourceFactor = 65536;
    int _destFactor = 65536;
};

// Source colours below Threshold darken the target, above it lighten it.
class ZBMHardLight : public ZBlitMode {
public:
    ZGUI_CLASS(ZBMHardLight, ZBlitMode)
    ZBlitMode* clone() const override { return new ZBMHardLight(*this); }
    void appendImageKey(ZImageKeyBuffer& key) const override;
    void blit(CPImage* target, const ZBlitRequest& r) override;
    void setIntensity(int i) override { _intensity = i; }
    int intensity() const override { return _intensity; }
    void setThreshold(int t) override;
    int threshold() const override { return _threshold; }
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }

private:
    int _intensity = 128;
    int _threshold = 128;
    int _lowFactor = 512;
    int _highFactor = 516;
};

// The product of source and target (Intensity in 8.8 fixed point) blended by the source alpha.
class ZBMMultiply : public ZBMAlphaBlend {
public:
    ZGUI_CLASS(ZBMMultiply, ZBMAlphaBlend)
    ZBlitMode* clone() const override { return new ZBMMultiply(*this); }
    void appendImageKey(ZImageKeyBuffer& key) const override;
    void blit(CPImage* target, const ZBlitRequest& r) override;
    void setIntensity(int i) override { _intensity = i; }
    int intensity() const override { return _intensity; }
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }

private:
    int _intensity = 512;
};
