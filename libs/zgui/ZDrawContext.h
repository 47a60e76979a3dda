#pragma once

#include "ZBlitMode.h"
#include "ZGeometry.h"

class CPImage;

// Where the element being painted lies in the target and what of the target may be touched.
// Rectangles are inclusive: a whole image is (0, 0, width - 1, height - 1).
struct ZDrawContext {
    ZRect area;   // the element's rectangle in the target; left and top are its origin
    ZRect clip;   // what may be drawn, target coordinates
    ZRect update; // the dirty rectangle being repainted
    bool clipToParent = true;
    CPImage* target = nullptr;

    // The whole target.
    explicit ZDrawContext(CPImage* target);
    // The repaint of one dirty rectangle of a back buffer: that rectangle is first filled with
    // 0x00d0d0d0, the rest keeps its pixels.
    ZDrawContext(CPImage* backBuffer, const ZRect& dirty);
    // For a child element at r (parent coordinates).
    ZDrawContext(const ZDrawContext& parent, const ZRect& r);
    ZDrawContext(const ZDrawContext& parent, const ZRect& r, bool clipToParent);

    bool clipIsEmpty() const { return clip.isEmpty(); }
    // Limits the clip to r (element coordinates).
    void narrowClip(const ZRect& r);
    // One blit of the request's source rectangle at (dstX, dstY) in element coordinates.
    void blit(ZBlitRequest& r);
    // The source rectangle repeated over dstWidth x dstHeight, tiles aligned to the unclipped
    // origin.
    void blitTiled(ZBlitRequest& r);

    // Clips the request to both images and runs its mode.
    static void executeBlit(CPImage* target, ZBlitRequest& r);
};
