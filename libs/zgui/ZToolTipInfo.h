#pragma once

#include "ZGUIObject.h"
#include "ZGeometry.h"

#include <string>

// A control's tool tip: its text and how far from the mouse it is shown.
class ZToolTipInfo : public ZGUIObject {
public:
    ZToolTipInfo() = default;
    ZToolTipInfo(const ZToolTipInfo&) = default;
    ZToolTipInfo& operator=(const ZToolTipInfo&) = default;
    ZGUI_CLASS(ZToolTipInfo, ZGUIObject)

    virtual ZToolTipInfo* clone() const { return new ZToolTipInfo(*this); }

    // "Text" (escapes turned back into characters) and the "Offset" element.
    void readAttributes(XML::Element& element) override;
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeAttributes(XML::Writer& writer) override;
    void writeChildren(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    bool writesChildren() override { return _offset != ZPoint(0, 0); }

    std::string text() const { return _text; }
    void setText(const std::string& text) { _text = text; }
    const ZPoint& offset() const { return _offset; }
    void setOffset(const ZPoint& offset) { _offset = offset; }

private:
    static void readOffset(XML::Element& element, void* self);

    std::string _text;
    ZPoint _offset{5, 5};
};
