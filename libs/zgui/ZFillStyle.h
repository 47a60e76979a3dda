#pragma once

#include "ZGUIObject.h"
#include "ZImageKeyBuffer.h"

class CPImage;

// Colours the pixels a graphic rendered: the source's brightness keeps the shape, the style
// decides the colour. The plain style changes nothing.
class ZFillStyle : public ZGUIObject {
public:
    ZFillStyle() = default;
    ZFillStyle(const ZFillStyle&) = default;
    ZFillStyle& operator=(const ZFillStyle&) = default;
    ZGUI_CLASS(ZFillStyle, ZGUIObject)

    virtual ZFillStyle* clone() const { return new ZFillStyle(*this); }
    // className ":" SourceIntensity x 65536 "," DestIntensity x 65536.
    virtual void appendKey(ZImageKeyBuffer& key) const;
    virtual void fill(CPImage* /*target*/) {}

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    bool writesChildren() override { return false; }

    float destIntensity() const { return _destIntensity; }
    float sourceIntensity() const { return _sourceIntensity; }
    void setDestIntensity(float v) { _destIntensity = v; }
    void setSourceIntensity(float v) { _sourceIntensity = v; }

    // Brightness of an ARGB pixel: (11 R + 16 G + 5 B) >> 5.
    static int luminance(uint32_t pixel) {
        return static_cast<int>((11 * ((pixel >> 16) & 0xFF) + 16 * ((pixel >> 8) & 0xFF) + 5 * (pixel & 0xFF)) >> 5);
    }
    static int clampChannel(long long v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

protected:
    float _destIntensity = 1.0f;
    float _sourceIntensity = 1.0f;
};
