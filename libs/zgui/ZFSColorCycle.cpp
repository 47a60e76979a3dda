/*
 * Paints a wheel of hues over an image, choosing each pixel's hue from its angle around the centre
 * and its strength from the brightness already there. The angle is cut into six sectors, and
 * within each one a single channel rises or falls while the other two stay fixed. Alpha is carried
 * over unchanged, and of the two intensities only DestIntensity enters the fill.
 */
#include "ZFSColorCycle.h"

#include "CPImage.h"
#include "ZLayoutAttributes.h"

#include <charconv>
#include <cmath>

std::string ZFSColorCycle::description() const {
    std::string text = "ZFSColorCycle";
    for (float v : {_destIntensity, _sourceIntensity}) {
        char number[64];
        // Six significant digits fit easily into the buffer, so the error code is not checked. The
        // output does not depend on the locale.
        const std::to_chars_result r =
            std::to_chars(number, number + sizeof number, static_cast<double>(v), std::chars_format::general, 6);
        text.append(number, static_cast<std::size_t>(r.ptr - number));
    }
    return text;
}

void ZFSColorCycle::fill(CPImage* target) {
    if (!target || target->bitmap()->isEmpty())
        return;
    // Single-precision constants as the wheel was tuned (the sector is not exactly pi / 3).
    const float kSector = 1.0471967f;
    // About 1 / kSector, so u and d below run between 0 and 1 across a sector.
    const float kScale = 0.95493037f;
    const int w = target->width();
    const int h = target->height();
    const double dest = 255.0 - static_cast<double>(_destIntensity) * 255.0;
    uint32_t* p = target->bitmap()->writablePixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++p) {
            const float dx = static_cast<float>(x) - static_cast<float>(w) * 0.5f;
            const float dy = static_cast<float>(y) - static_cast<float>(h) * 0.5f;
            // atan of the absolute ratio gives only the first quadrant, and the branches below
            // unfold it to a full turn. dx of 0 is handled apart to avoid dividing by zero. As y
            // grows downwards, angles run clockwise from the right.
            float a = dx == 0.0f ? 1.5707950f : std::atan(std::fabs(dy / dx));
            if (dx < 0 && dy > 0)
                a = 3.1415901f - a;
            else if (dx < 0 && dy <= 0)
                a = a + 3.1415901f;
            else if (dx >= 0 && dy < 0)
                a = 6.2831802f - a;
            // In a 4 x 4 image, pixel (2, 3) has dx 0 and dy 1, so its angle is 1.5708. One sector
            // comes off, leaving k = 1 and d = 0.5: full red with half blue.
            int k = 0;
            float r = a;
            while (r >= kSector && k < 7) {
                r -= kSector;
                ++k;
            }
            const float u = r * kScale;
            const float d = (kSector - r) * kScale;
            float fr = 0, fg = 0, fb = 0;
            switch (k) {
            case 0: fr = u; fg = 0; fb = 1; break;
            case 1: fr = 1; fg = 0; fb = d; break;
            case 2: fr = 1; fg = u; fb = 0; break;
            case 3: fr = d; fg = 1; fb = 0; break;
            case 4: fr = 0; fg = 1; fb = u; break;
            case 5: fr = 0; fg = d; fb = 1; break;
            default: break;
            }
            const uint32_t s = *p;
            // Truncated only after the sum, so the fraction of dest still counts.
            long long l = ZLayoutAttributes::truncateInt32(luminance(s) + dest);
            if (l > 255)
                l = 255;
            const uint32_t alpha = static_cast<uint32_t>(clampChannel(s >> 24));
            const uint32_t red = static_cast<uint32_t>(clampChannel(ZLayoutAttributes::truncateInt32(fr * l)));
            const uint32_t green = static_cast<uint32_t>(clampChannel(ZLayoutAttributes::truncateInt32(fg * l)));
            const uint32_t blue = static_cast<uint32_t>(clampChannel(ZLayoutAttributes::truncateInt32(fb * l)));
            *p = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}
