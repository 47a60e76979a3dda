#pragma once

#include "ZGraphicResizeBump.h"

// A blurred copy of a nine-part image (or of the graphic its ImageReference names), for shadows
// and glows: only the alpha is blurred, the fill style colours it, and with AlphaMask the blur
// is cut away under the fully opaque pixels of the unblurred image.
class ZBlurImage : public ZGraphicResizeBump {
public:
    static constexpr int kDefaultBlur = 5;
    // Radii taken from layouts are limited to 0 .. kMaxBlur.
    static constexpr int kMaxBlur = 256;

    explicit ZBlurImage(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicResizeBump(parent, name) {}
    ZBlurImage(const ZBlurImage& other) = default;
    ZGUI_CLASS(ZBlurImage, ZGraphicResizeBump)

    // Those of ZGraphicImage (no Draw flags), then "Blur" and "AlphaMask".
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZBlurImage(*this); }
    // The nine-part key, then ":" Blur "," AlphaMask.
    void appendImageKey(ZImageKeyBuffer& key) override;
    bool sizeFromImage() override { return true; }

    int blur() const { return _blur; }
    void setBlur(int radius);
    bool alphaMask() const { return _alphaMask; }
    void setAlphaMask(bool v) { _alphaMask = v; }

private:
    int _blur = kDefaultBlur;
    bool _alphaMask = true;
};
