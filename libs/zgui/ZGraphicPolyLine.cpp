/*
 * Scales the points to the bitmap and joins each to the next with a white line, which the base's
 * render then finishes.
 */
#include "ZGraphicPolyLine.h"

#include "CPImage.h"

ZGraphicPolyLine::ZGraphicPolyLine(ZGraphicBase* parent, const char* name) : ZGraphicLineBase(parent, name) {
    std::string unique = "#PolyLine";
    CPImageCache::makeUniqueName(unique);
    setImage(unique);
}

bool ZGraphicPolyLine::render(CPImage* target, CPImage* source) {
    const int w = width();
    const int h = height();
    target->bitmap()->resize(w, h);
    target->bitmap()->fill(0);
    const float sx = static_cast<float>(w - 1);
    const float sy = static_cast<float>(h - 1);
    const uint32_t white = 0xFFFFFFFFu;
    // Fewer than two points leave the bitmap transparent. In a 101 x 51 graphic the point (0.5, 1)
    // lands on column 50, row 0.
    for (std::size_t i = 1; i < _points.size(); ++i) {
        const Point& a = _points[i - 1];
        const Point& b = _points[i];
        drawLine(&white, target, sx * a.x, sy - sy * a.y, sx * b.x, sy - sy * b.y);
    }
    return ZGraphicLineBase::render(target, source);
}
