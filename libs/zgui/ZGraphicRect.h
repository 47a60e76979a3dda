#pragma once

#include "ZGraphicBase.h"

// A filled rectangle, or a frame LineWidth pixels wide, as white coverage for the fill style.
class ZGraphicRect : public ZGraphicBase {
public:
    explicit ZGraphicRect(ZGraphicBase* parent = nullptr, const char* name = nullptr) : ZGraphicBase(parent, name) {}
    ZGraphicRect(const ZGraphicRect& other) = default;
    ZGUI_CLASS(ZGraphicRect, ZGraphicBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicRect(*this); }
    // The base key, then ":" width "," height "," LineWidth.
    void appendImageKey(ZImageKeyBuffer& key) override;

    int lineWidth() const { return _lineWidth; }
    void setLineWidth(int w) { _lineWidth = w; }

private:
    int _lineWidth = -1; // below 0: filled
};
