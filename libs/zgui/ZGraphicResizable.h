#pragma once

#include "ZGraphicImage.h"

// An image whose rendered copy is kept per size. Mode (free, min, max) is read, copied and
// written; it changes neither drawing nor size.
class ZGraphicResizable : public ZGraphicImage {
public:
    enum Mode { kFree = 0, kMin = 1, kMax = 2 };

    explicit ZGraphicResizable(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicImage(parent, name) {
        _sizeFromImage = false;
    }
    ZGraphicResizable(const ZGraphicResizable& other) = default;
    ZGUI_CLASS(ZGraphicResizable, ZGraphicImage)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    ZGraphicBase* clone() const override { return new ZGraphicResizable(*this); }
    // The base key, then ":" width "," height.
    void appendImageKey(ZImageKeyBuffer& key) override;

    int mode() const { return _mode; }

private:
    int _mode = kFree;
};
