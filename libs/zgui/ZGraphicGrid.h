#pragma once

#include "ZGraphicLineBase.h"

#include <cstdint>

// The grid lines behind a curve display: horizontal lines GridSize.height apart and vertical
// lines GridSize.width apart (in values), one of each through Origin, over the value ranges
// shown at the edges. The horizontal axis may be logarithmic (lines at 1..9 times each decade).
// Lines closer than 2 pixels are thinned to the first multiple of the grid size that is not.
class ZGraphicGrid : public ZGraphicLineBase {
public:
    enum AxisMode : uint8_t {
        kHorizontalLog = 1,
        kVerticalLog = 2, // not supported: a logarithmic vertical axis with top > 0 has no lines
    };

    // Takes an image name of its own ("#Grid" made unique in the cache).
    explicit ZGraphicGrid(ZGraphicBase* parent = nullptr, const char* name = nullptr);
    ZGraphicGrid(const ZGraphicGrid& other) = default;
    ZGUI_CLASS(ZGraphicGrid, ZGraphicLineBase)

    // "HorizontalMode" and "VerticalMode" ("log" in any case sets the mode), "Antialised".
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // "Ranges", "Origin" and "GridSize" besides the base's children.
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeChildren(XML::Writer& writer) override;
    // False when neither range is positive; else the lines in white, coloured by the fill style.
    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicGrid(*this); }

    void setRanges(float left, float top, float right, float bottom);
    void setOrigin(float x, float y);
    void setGridSize(float width, float height);
    void setAxisModes(uint8_t modes) { _axisModes = modes; }
    void setAntialised(bool on) { _antialised = on; }
    float rangeLeft() const { return _left; }
    float rangeTop() const { return _top; }
    float rangeRight() const { return _right; }
    float rangeBottom() const { return _bottom; }
    float originX() const { return _originX; }
    float originY() const { return _originY; }
    float gridWidth() const { return _gridWidth; }
    float gridHeight() const { return _gridHeight; }
    uint8_t axisModes() const { return _axisModes; }
    bool antialised() const { return _antialised; }

private:
    static void readRanges(XML::Element& element, void* self);
    static void readOrigin(XML::Element& element, void* self);
    static void readGridSize(XML::Element& element, void* self);
    void drawHorizontalLines(CPImage* target) const;
    void drawVerticalLines(CPImage* target) const;
    void drawVerticalLine(CPImage* target, double x, bool rounded) const;

    float _left = 0.0f;
    float _top = 0.0f;
    float _right = 0.0f;
    float _bottom = 0.0f;
    float _originX = 0.0f;
    float _originY = 0.0f;
    float _gridWidth = 0.0f;
    float _gridHeight = 0.0f;
    uint8_t _axisModes = 0;
    bool _antialised = false;
};
