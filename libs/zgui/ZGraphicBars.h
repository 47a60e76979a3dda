#pragma once

#include "ZGraphicResizeBump.h"

#include <vector>

// A row of vertical bars, one per value, BarWidth pixels wide and BarSpacing apart from the
// left edge: a positive value stands on the zero row, a negative one hangs below it, its length
// the value on the scale MinValue (bottom edge) .. MaxValue (top edge). Each bar is cut from the
// nine-part layout of the source image for the whole graphic and coloured by the fill style.
// The owning control sets the values; the image belongs to this one graphic, so a change shows
// after the owner released it.
class ZGraphicBars : public ZGraphicResizeBump {
public:
    explicit ZGraphicBars(ZGraphicBase* parent = nullptr, const char* name = nullptr)
        : ZGraphicResizeBump(parent, name) {}
    ZGraphicBars(const ZGraphicBars& other) = default;
    ZGUI_CLASS(ZGraphicBars, ZGraphicResizeBump)

    // "MinValue", "MaxValue", "BarWidth", "BarSpacing" over the ZGraphicBase attributes only.
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // "BarValue" elements (each appends its "Value") and "BumpCuts" besides the base's children.
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeChildren(XML::Writer& writer) override;
    // False without a source or for MaxValue = MinValue; else true.
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicBars(*this); }
    // className ":" the graphic's address.
    void appendImageKey(ZImageKeyBuffer& key) override;
    // After changing the values: the next getImage draws the bars anew.
    void releaseRenderedImage() { dropRenderedImage(); }

    // Values that are not finite read 0.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setBarWidth(int w) { _barWidth = w; }
    void setBarSpacing(int s) { _barSpacing = s; }
    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    int barWidth() const { return _barWidth; }
    int barSpacing() const { return _barSpacing; }
    // One value per bar; values outside MinValue .. MaxValue are drawn at the nearer limit and
    // values that are not finite as 0.
    std::vector<float>& values() { return _values; }
    const std::vector<float>& values() const { return _values; }

private:
    static void readBarValue(XML::Element& element, void* self);
    // The visible part of one bar: canvas pixels (column, row) from the bar's top-left corner at
    // (barX, barY) in the target.
    void drawBar(CPImage* target, CPImage* source, long long barX, double barY, double rows);

    float _minValue = -1.0f;
    float _maxValue = 1.0f;
    int _barWidth = 8;
    int _barSpacing = 2;
    std::vector<float> _values;
};
