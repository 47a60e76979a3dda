// Backend interface: copying a pixel buffer to a window.
#pragma once

#include <cstdint>

#include "CPWidget.h"

// A 32-bit 0xAARRGGBB top-down pixel buffer, borrowed for one call.
struct CPOSPixels {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // pixels per row
};

// What a paint backend provides: copying a pixel buffer 1:1 to a window's (0, 0).
class CPOSPaintBackend {
public:
    virtual ~CPOSPaintBackend() = default;
    virtual void blit(CPWindowHandle window, const CPOSPixels& pixels) = 0;
};
