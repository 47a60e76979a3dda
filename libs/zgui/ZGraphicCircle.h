#pragma once

#include "ZGraphicLineBase.h"

// A filled ellipse, or a ring LineWidth pixels wide, filling the graphic, with soft edges.
class ZGraphicCircle : public ZGraphicLineBase {
public:
    explicit ZGraphicCircle(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicLineBase(parent, name) {}
    ZGraphicCircle(const ZGraphicCircle& other) = default;
    ZGUI_CLASS(ZGraphicCircle, ZGraphicLineBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicCircle(*this); }
    // The line-graphic key, then ":" LineWidth.
    void appendImageKey(ZImageKeyBuffer& key) override;

    int lineWidth() const { return _lineWidth; }
    void setLineWidth(int w) { _lineWidth = w; }

private:
    int _lineWidth = -1; // below 0: filled
};
