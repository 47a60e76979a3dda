#pragma once

#include "ZGraphicImage.h"
#include "ZGeometry.h"

struct ZDrawContext;

// A nine-part image: the corners of the source are kept, its edges and centre are tiled (never
// stretched) to the graphic's size. The cuts give the border widths of the source.
class ZGraphicResizeBump : public ZGraphicImage {
public:
    enum DrawFlags {
        kTopLeft = 0x1,
        kTopCenter = 0x2,
        kTopRight = 0x4,
        kCenterLeft = 0x10,
        kCenterCenter = 0x20,
        kCenterRight = 0x40,
        kBottomLeft = 0x100,
        kBottomCenter = 0x200,
        kBottomRight = 0x400,
        kAllParts = 0x777,
    };

    explicit ZGraphicResizeBump(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicImage(parent, name) {
        _sizeFromImage = false;
    }
    ZGraphicResizeBump(const ZGraphicResizeBump& other) = default;
    ZGUI_CLASS(ZGraphicResizeBump, ZGraphicImage)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // "BumpCuts" (left, top, right, bottom) besides the base's children.
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeChildren(XML::Writer& writer) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicResizeBump(*this); }
    // The base key, then ":" width "," height, and ":" the draw flags unless every part is drawn.
    void appendImageKey(ZImageKeyBuffer& key) override;
    bool defaultSizeFromImage() const override { return false; }

    // The parts of source for the graphic's size into the context's target, with ZBMCopy.
    void drawParts(ZDrawContext& dc, CPImage* source);

    // Cuts are limited to 0 .. ZLayoutAttributes::kMaxImageSide.
    void setCuts(int left, int top, int right, int bottom);
    const ZRect& cuts() const { return _cuts; }
    int drawFlags() const { return _drawFlags; }
    void setDrawFlags(int flags) { _drawFlags = flags; }

protected:
    // Reads the cuts (the first layer of "BumpCuts" readers).
    static void readCuts(XML::Element& element, void* self);

    ZRect _cuts{0, 0, 0, 0};
    int _drawFlags = kAllParts;
};
