#pragma once

#include "ZGraphicBase.h"

#include <cstdint>

// The base of graphics that draw their own content from data (curves, waveforms, circles,
// poly-lines). Nothing describes that content in a key, so each one keeps its own rendered image
// under its own address; an owner that changes the data releases that image and invalidates.
// The primitives draw coverage: the colour's RGB with alpha that only accumulates.
class ZGraphicLineBase : public ZGraphicBase {
public:
    explicit ZGraphicLineBase(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicBase(parent, name) {}
    ZGraphicLineBase(const ZGraphicLineBase& other) = default;
    ZGUI_CLASS(ZGraphicLineBase, ZGraphicBase)

    ZGraphicBase* clone() const override { return new ZGraphicLineBase(*this); }
    // className ":" the graphic's address.
    void appendImageKey(ZImageKeyBuffer& key) override;
    // Releases the rendered image, so that the next getImage renders anew.
    void releaseRenderedImage() { dropRenderedImage(); }

    // The pixel takes the colour's RGB; its alpha becomes min(255, colour alpha x weight + alpha).
    static void addCoverage(uint32_t& pixel, const uint32_t* colour, double weight);
    // A sub-pixel point spread over the four pixels around (x, y), those inside the bitmap.
    static void plotPoint(const uint32_t* colour, CPImage* target, float x, float y);
    // ceil(length) points from (x0, y0) toward (x1, y1); the end point itself is not plotted.
    static void drawLine(const uint32_t* colour, CPImage* target, float x0, float y0, float x1, float y1);
    // Pixels left..right (inclusive) of the row take the colour; clipped to the bitmap.
    static void fillSpan(const uint32_t* colour, CPImage* target, int row, int left, int right);
};
