#pragma once

#include "ZGraphicBase.h"

// Shows its source image unchanged (coloured by the fill style). Hit only where the rendered
// image is more than half opaque.
class ZGraphicImage : public ZGraphicBase {
public:
    explicit ZGraphicImage(ZGraphicBase* parent = nullptr, const char* name = nullptr) : ZGraphicBase(parent, name) {}
    // Every field; SizeFromImage is what other's sizeFromImage answers.
    ZGraphicImage(const ZGraphicImage& other);
    ZGUI_CLASS(ZGraphicImage, ZGraphicBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    ZGraphicBase* hitSelf(const ZPoint& p) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicImage(*this); }
    bool sizeFromImage() override { return _sizeFromImage; }
    // The default of the "SizeFromImage" attribute.
    virtual bool defaultSizeFromImage() const { return true; }

    void setSizeFromImage(bool v) { _sizeFromImage = v; }

protected:
    bool _sizeFromImage = true;
};
