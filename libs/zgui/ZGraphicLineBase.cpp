/*
 * Drawing primitives for graphics that compute their own pixels. drawLine walks along the segment
 * and calls plotPoint, which splits each point among its neighbouring pixels, and addCoverage adds
 * each share to the pixel's alpha. fillSpan bypasses this and overwrites whole pixels.
 */
#include "ZGraphicLineBase.h"

#include "CPImage.h"

#include <algorithm>
#include <cmath>

// Does not extend the base's key, so a change of size or data leaves the key as it is.
void ZGraphicLineBase::appendImageKey(ZImageKeyBuffer& key) {
    key.append(className());
    key.appendChar(':');
    const auto address = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    const std::string digits = std::to_string(address);
    key.append(digits.c_str());
}

void ZGraphicLineBase::addCoverage(uint32_t& pixel, const uint32_t* colour, double weight) {
    // Coverage only accumulates: a negative weight (a point left of or above the origin) adds none.
    const double added = static_cast<double>(*colour >> 24) * std::max(weight, 0.0) + static_cast<double>(pixel >> 24);
    // Truncated toward zero; a nan weight adds nothing.
    const uint32_t alpha = added >= 255.0 ? 255u : (added > 0.0 ? static_cast<uint32_t>(added) : 0u);
    // Full alpha at weight 0.5 on a pixel of alpha 64 gives 191.5, stored as 191; the old RGB is
    // replaced, not blended.
    pixel = (alpha << 24) | (*colour & 0x00FFFFFFu);
}

void ZGraphicLineBase::plotPoint(const uint32_t* colour, CPImage* target, float x, float y) {
    if (!target || target->bitmap()->isEmpty() || !std::isfinite(x) || !std::isfinite(y))
        return;
    const int w = target->width();
    const int h = target->height();
    // Points far outside the bitmap touch nothing (and keep the integer conversion defined).
    if (x <= -2.0f || y <= -2.0f || x >= static_cast<float>(w) + 1.0f || y >= static_cast<float>(h) + 1.0f)
        return;
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    const double fx = static_cast<double>(x) - ix;
    const double fy = static_cast<double>(y) - iy;
    uint32_t* p = target->bitmap()->writablePixels();
    auto add = [&](int px, int py, double weight) {
        if (px >= 0 && px < w && py >= 0 && py < h)
            addCoverage(p[static_cast<std::size_t>(py) * w + px], colour, weight);
    };
    // The four weights add up to 1: x 2.25 on a whole row puts 0.75 in column 2 and 0.25 in column
    // 3.
    add(ix, iy, (1 - fx) * (1 - fy));
    add(ix, iy + 1, (1 - fx) * fy);
    add(ix + 1, iy, fx * (1 - fy));
    add(ix + 1, iy + 1, fx * fy);
}

void ZGraphicLineBase::drawLine(const uint32_t* colour, CPImage* target, float x0, float y0, float x1, float y1) {
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Nothing for a zero or unbounded length, nor for one longer than any bitmap side could use.
    if (!(length > 0.0) || !std::isfinite(length) || length > 1e6)
        return;
    // Rounding up keeps neighbouring points at most one pixel apart: from (0, 0) to (3, 4) the
    // length is 5, giving 5 points with steps of 0.6 and 0.8. Leaving out the end point means a
    // joint between connected segments is not counted twice.
    const int n = static_cast<int>(std::ceil(length));
    const double stepX = dx / n;
    const double stepY = dy / n;
    double x = x0;
    double y = y0;
    for (int i = 0; i < n; ++i) {
        plotPoint(colour, target, static_cast<float>(x), static_cast<float>(y));
        x += stepX;
        y += stepY;
    }
}

void ZGraphicLineBase::fillSpan(const uint32_t* colour, CPImage* target, int row, int left, int right) {
    if (!target || target->bitmap()->isEmpty() || row < 0 || row >= target->height())
        return;
    // Clipping comes before the pointer arithmetic, so left and right may lie outside the bitmap.
    left = std::max(left, 0);
    right = std::min(right, target->width() - 1);
    if (right < left)
        return;
    uint32_t* line = target->bitmap()->writablePixels() + static_cast<std::size_t>(row) * target->width();
    std::fill(line + left, line + right + 1, *colour);
}
