/*
 * Draws a white ellipse or elliptical ring that touches the edges of the graphic, then passes it
 * to the base render. Each pixel is tested by its distance from the centre against an outer and an
 * inner radius along its own direction. The line width is the gap between the two and is part of
 * the image key.
 */
#include "ZGraphicCircle.h"

#include "CPImage.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

#include <algorithm>
#include <cmath>

void ZGraphicCircle::readAttributes(XML::Element& element) {
    ZGraphicLineBase::readAttributes(element);
    _lineWidth = ZLayoutAttributes::readInt(element, "LineWidth", _lineWidth);
}

void ZGraphicCircle::writeAttributes(XML::Writer& writer) {
    ZGraphicLineBase::writeAttributes(writer);
    writer.writeAttribute("LineWidth", _lineWidth);
}

void ZGraphicCircle::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicLineBase::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(_lineWidth);
}

bool ZGraphicCircle::render(CPImage* target, CPImage* source) {
    const int w = width();
    const int h = height();
    target->bitmap()->resize(w, h);
    target->bitmap()->fill(0);
    const float cx = static_cast<float>(w - 1) * 0.5f;
    const float cy = static_cast<float>(h - 1) * 0.5f;
    // A side of 1 pixel gives a radius of 0, which the division by cx * cx or cy * cy below cannot
    // take.
    if (cx <= 0.0f || cy <= 0.0f || target->bitmap()->isEmpty())
        return false;
    const uint32_t white = 0xFFFFFFFFu;
    uint32_t* p = target->bitmap()->writablePixels();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const float dx = static_cast<float>(x) - cx;
            const float dy = static_cast<float>(y) - cy;
            const float r = std::sqrt(dx * dx + dy * dy);
            // q is 1 on the ellipse, so r / sqrt(q) is its radius in this direction. With cx = 5,
            // a pixel at dx = 3, dy = 0 has q = 0.36 and outer = 5; line width 2 then keeps r from
            // 3 to 5.
            const float q = dx * dx / (cx * cx) + dy * dy / (cy * cy);
            // The centre has no direction: its distance to the edge is the smaller radius, so a
            // ring stays open there.
            const float outer = q == 0.0f ? std::min(cx, cy) : std::sqrt(1.0f / q) * r;
            // A negative width fills the whole ellipse.
            const float inner = _lineWidth < 0 ? 0.0f : outer - static_cast<float>(_lineWidth);
            if (r < inner || r > outer)
                continue;
            const float a = r - inner;
            const float b = outer - r;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            // Pixels less than one unit inside either edge also plot points at fractional offsets
            // around them; the inner edge is tested first.
            if (a > 0.0f && a < 1.0f) {
                plotPoint(&white, target, fx - a, fy);
                plotPoint(&white, target, fx + a, fy);
                plotPoint(&white, target, fx, fy - a);
                plotPoint(&white, target, fx, fy + a);
            } else if (b > 0.0f && b < 1.0f) {
                plotPoint(&white, target, fx + b, fy);
                plotPoint(&white, target, fx - b, fy);
                plotPoint(&white, target, fx, fy - b);
                plotPoint(&white, target, fx, fy + b);
            }
            p[static_cast<std::size_t>(y) * w + x] = white;
        }
    }
    return ZGraphicLineBase::render(target, source);
}
