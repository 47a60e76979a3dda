#pragma once

#include "ZGraphicImage.h"

// One frame (ActiveFrame) of a film-strip image. SplitFrame is where a knob that picks frames
// changes its rounding direction.
class ZGraphicAnimation : public ZGraphicImage {
public:
    explicit ZGraphicAnimation(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicImage(parent, name) {}
    ZGraphicAnimation(const ZGraphicAnimation& other) = default;
    ZGUI_CLASS(ZGraphicAnimation, ZGraphicImage)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicAnimation(*this); }
    // The base key, then ":" ActiveFrame.
    void appendImageKey(ZImageKeyBuffer& key) override;

    int activeFrame() const { return _activeFrame; }
    void setActiveFrame(int frame) { _activeFrame = frame; }
    int splitFrame() const { return _splitFrame; }
    void setSplitFrame(int frame) { _splitFrame = frame; }
    // The frame count of the source when it is a film strip, else 0.
    int frameCount();

private:
    int _activeFrame = 0;
    int _splitFrame = 0;
};
