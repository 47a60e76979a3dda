/*
 * Clips image drawing to nested rectangles of one target image. Each context holds its area, whose
 * corner is the origin for drawing, and a clip, both in target pixels with inclusive right and
 * bottom edges. blit and blitTiled move a request from area to target coordinates, cut it to the
 * clip and pass it to executeBlit, which cuts it to both images and calls the blit mode.
 */
#include "ZDrawContext.h"

#include "CPImage.h"

#include <algorithm>

namespace {

// Inclusive edges: an image 100 wide ends at 99.
ZRect wholeImage(const CPImage* image) {
    return ZRect(0, 0, image->width() - 1, image->height() - 1);
}

} // namespace

ZDrawContext::ZDrawContext(CPImage* t) : target(t) {
    area = clip = update = wholeImage(t);
}

ZDrawContext::ZDrawContext(CPImage* backBuffer, const ZRect& dirty) : target(backBuffer) {
    // The fill takes exclusive right and bottom edges, hence the + 1: a dirty range of 10 to 19 is
    // filled from 10 to 20.
    CPRect fillArea;
    fillArea.left = dirty.left;
    fillArea.top = dirty.top;
    fillArea.right = dirty.right + 1;
    fillArea.bottom = dirty.bottom + 1;
    backBuffer->fillRect(fillArea, 0x00d0d0d0u);
    // The area stays the whole image, so coordinates do not shift with the dirty rectangle; only
    // clip and update are limited to it.
    area = wholeImage(backBuffer);
    update = clip = dirty;
}

ZDrawContext::ZDrawContext(const ZDrawContext& parent, const ZRect& r)
    : ZDrawContext(parent, r, parent.clipToParent) {
    clipToParent = parent.clipToParent;
}

ZDrawContext::ZDrawContext(const ZDrawContext& parent, const ZRect& r, bool clipToParentFlag)
    : update(parent.update), clipToParent(clipToParentFlag), target(parent.target) {
    area = r;
    // r is relative to the parent's area: with the parent at 50, a left edge of 10 becomes 60.
    area.offset(parent.area.left, parent.area.top);
    // Without the flag the child may draw outside its parent's clip, but still only within update
    // and its own area.
    clip = (clipToParentFlag ? parent.clip : parent.update).intersected(area);
}

void ZDrawContext::narrowClip(const ZRect& r) {
    ZRect moved = r;
    moved.offset(area.left, area.top);
    clip = clip.intersected(moved);
}

// Writes the clipped result back into r in target coordinates, so the caller's request is changed
// afterwards.
void ZDrawContext::blit(ZBlitRequest& r) {
    if (!r.source || !r.mode || !target || clip.isEmpty())
        return;
    long long x = static_cast<long long>(r.dstX) + area.left;
    long long y = static_cast<long long>(r.dstY) + area.top;
    long long srcX = r.srcX;
    long long srcY = r.srcY;
    long long width = r.width;
    long long height = r.height;
    // Whatever is cut on the left is skipped in the source too: x -5 with width 40 becomes x 0,
    // srcX 5 and width 35.
    if (x < 0) {
        srcX -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        srcY -= y;
        height += y;
        y = 0;
    }
    const long long restX = r.source->width() - srcX;
    const long long restY = r.source->height() - srcY;
    // A negative size means the rest of the source, and a larger one is cut to that rest.
    if (width < 0 || width > restX)
        width = restX;
    if (height < 0 || height > restY)
        height = restY;
    if (width < 1 || height < 1)
        return;
    if (x < clip.left) {
        width -= clip.left - x;
        srcX += clip.left - x;
        x = clip.left;
    }
    if (y < clip.top) {
        height -= clip.top - y;
        srcY += clip.top - y;
        y = clip.top;
    }
    // The + 1 counts the inclusive edge: from x 10 to clip.right 19 there are 10 pixels.
    width = std::min(width, clip.right - x + 1);
    height = std::min(height, clip.bottom - y + 1);
    if (width < 1 || height < 1)
        return;
    r.dstX = static_cast<int>(x);
    r.dstY = static_cast<int>(y);
    r.srcX = static_cast<int>(srcX);
    r.srcY = static_cast<int>(srcY);
    r.width = static_cast<int>(width);
    r.height = static_cast<int>(height);
    executeBlit(target, r);
}

void ZDrawContext::blitTiled(ZBlitRequest& r) {
    if (!r.source || !r.mode || !target || clip.isEmpty())
        return;
    const long long restX = r.source->width() - static_cast<long long>(r.srcX);
    const long long restY = r.source->height() - static_cast<long long>(r.srcY);
    const long long tileW = r.width < 0 || r.width > restX ? restX : r.width;
    const long long tileH = r.height < 0 || r.height > restY ? restY : r.height;
    // A tile of no pixels covers nothing.
    if (tileW < 1 || tileH < 1 || r.srcX < 0 || r.srcY < 0)
        return;
    // A negative cover size means a single tile.
    const long long coverW = r.dstWidth < 0 ? tileW : r.dstWidth;
    const long long coverH = r.dstHeight < 0 ? tileH : r.dstHeight;
    const long long x0 = static_cast<long long>(r.dstX) + area.left;
    const long long y0 = static_cast<long long>(r.dstY) + area.top;
    const long long left = std::max<long long>(x0, clip.left);
    const long long top = std::max<long long>(y0, clip.top);
    const long long right = std::min<long long>(x0 + coverW - 1, clip.right);
    const long long bottom = std::min<long long>(y0 + coverH - 1, clip.bottom);
    if (right < left || bottom < top)
        return;
    // The phase is how far into a tile the first visible pixel lies, which keeps the pattern fixed
    // to the request's origin whatever the clip. With origin 10, tile width 10 and left 25 it is
    // 5: the first piece is 5 wide and the next starts at 30 with phase 0.
    const long long phaseX = (left - x0) % tileW;
    const long long phaseY = (top - y0) % tileH;
    for (long long x = left, px = phaseX; x <= right; x += tileW - px, px = 0) {
        const long long w = std::min(tileW - px, right - x + 1);
        for (long long y = top, py = phaseY; y <= bottom; y += tileH - py, py = 0) {
            const long long h = std::min(tileH - py, bottom - y + 1);
            // executeBlit writes into its request, so each piece works on a copy and r stays
            // intact for the next one.
            ZBlitRequest piece = r;
            piece.dstX = static_cast<int>(x);
            piece.dstY = static_cast<int>(y);
            piece.srcX = static_cast<int>(r.srcX + px);
            piece.srcY = static_cast<int>(r.srcY + py);
            piece.width = static_cast<int>(w);
            piece.height = static_cast<int>(h);
            executeBlit(target, piece);
        }
    }
}

// Expects target coordinates and knows no clip; it keeps the pixel access within both images, then
// leaves the adjusted numbers in r for the mode.
void ZDrawContext::executeBlit(CPImage* target, ZBlitRequest& r) {
    if (!target || !r.source || !r.mode || target->bitmap()->isEmpty() || r.source->bitmap()->isEmpty())
        return;
    long long dstX = r.dstX, dstY = r.dstY, srcX = r.srcX, srcY = r.srcY;
    long long width = r.width < 0 ? r.source->width() - srcX : r.width;
    long long height = r.height < 0 ? r.source->height() - srcY : r.height;
    if (srcX < 0) {
        dstX -= srcX;
        width += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        dstY -= srcY;
        height += srcY;
        srcY = 0;
    }
    // With dstX -5 the room counts 5 columns left of the target; the step for negative dstX below
    // takes them off again.
    width = std::min(width, target->width() - dstX);
    width = std::min(width, r.source->width() - srcX);
    height = std::min(height, target->height() - dstY);
    height = std::min(height, r.source->height() - srcY);
    if (width < 1 || height < 1 || dstX + width <= 0 || dstY + height <= 0)
        return;
    if (dstX < 0) {
        srcX -= dstX;
        width += dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        srcY -= dstY;
        height += dstY;
        dstY = 0;
    }
    r.dstX = static_cast<int>(dstX);
    r.dstY = static_cast<int>(dstY);
    r.srcX = static_cast<int>(srcX);
    r.srcY = static_cast<int>(srcY);
    r.width = static_cast<int>(width);
    r.height = static_cast<int>(height);
    r.mode->blit(target, r);
}
