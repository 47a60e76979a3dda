#pragma once

#include "ZGraphicLineBase.h"

#include <vector>

// A connected line through points given by code, in units of the graphic: x 0 the left edge and
// 1 the right edge, y 0 the bottom edge and 1 the top edge.
class ZGraphicPolyLine : public ZGraphicLineBase {
public:
    struct Point {
        float x;
        float y;
    };

    // Takes an image name of its own ("#PolyLine" made unique in the cache).
    explicit ZGraphicPolyLine(ZGraphicBase* parent = nullptr, const char* name = nullptr);
    ZGraphicPolyLine(const ZGraphicPolyLine& other) = default;
    ZGUI_CLASS(ZGraphicPolyLine, ZGraphicLineBase)

    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicPolyLine(*this); }

    void addPoint(float x, float y) { _points.push_back(Point{x, y}); }
    void clearPoints() { _points.clear(); }
    const std::vector<Point>& points() const { return _points; }

private:
    std::vector<Point> _points;
};
