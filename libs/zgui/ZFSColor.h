/*
 * Holds one packed colour for a fill style and hands it to the key, the layout and the fill.
 */
#pragma once

#include "ZFillStyle.h"

// A solid colour under the source's brightness and alpha.
class ZFSColor : public ZFillStyle {
public:
    ZFSColor() = default;
    explicit ZFSColor(uint32_t colour) : _colour(colour) {}
    ZGUI_CLASS(ZFSColor, ZFillStyle)

    ZFillStyle* clone() const override { return new ZFSColor(*this); }
    void appendKey(ZImageKeyBuffer& key) const override;
    void fill(CPImage* target) override;
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;

    uint32_t colour() const { return _colour; }
    void setColour(uint32_t colour) { _colour = colour; }

private:
    // 0xAARRGGBB. The initial 0 has alpha 0, so filling with it makes the image fully transparent.
    uint32_t _colour = 0;
};
