/*
 * Paints by copying rows of pixels into the surface that cposHeadlessSurface lends for the window.
 * An unknown window or a null buffer leaves everything as it was.
 */
#include <algorithm>
#include <cstring>

#include "os/headless/CPHeadless.h"

namespace {
// Copies the buffer into the window's surface from (0, 0); what does not fit is cut off.
class HeadlessPaint : public CPOSPaintBackend {
public:
    void blit(CPWindowHandle window, const CPOSPixels& p) override {
        CPHeadlessSurface surface;
        if (!cposHeadlessSurface(window, surface) || !p.pixels)
            return;
        const int width = std::min(p.width, surface.width);
        const int height = std::min(p.height, surface.height);
        // Source rows are p.stride pixels apart and target rows surface.width, so each row is
        // copied separately, at 4 bytes per pixel. A 12 x 8 buffer on a 10 x 10 window fills 8
        // rows of 10.
        for (int y = 0; y < height; ++y)
            std::memcpy(surface.pixels->data() + static_cast<std::size_t>(y) * surface.width,
                        p.pixels + static_cast<std::size_t>(y) * p.stride, static_cast<std::size_t>(width) * 4);
    }
};
} // namespace

CPOSPaintBackend* cposHeadlessPaint() {
    static HeadlessPaint paint;
    return &paint;
}
