/*
 * Draws a source image as a grid of three by three cells whose border widths are the cuts, and
 * keeps the cuts and one flag per cell in XML. Attributes give the flags and a child element gives
 * the cuts. render sizes and clears the target, lets drawParts turn cuts, flags and the current
 * size into up to nine blits, and then hands the target to the base class. The image key carries
 * the size, and the flags when some cell is left out.
 */
#include "ZGraphicResizeBump.h"

#include "CPImage.h"
#include "XMLBinding.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZDrawContext.h"
#include "ZLayoutAttributes.h"

namespace {

struct PartAttribute {
    const char* name;
    int flag;
};

// One table drives both readAttributes and writeAttributes, so the name and bit of a part cannot
// differ between loading and saving.
const PartAttribute kParts[] = {
    {"DrawTopLeft", ZGraphicResizeBump::kTopLeft},
    {"DrawTopCenter", ZGraphicResizeBump::kTopCenter},
    {"DrawTopRight", ZGraphicResizeBump::kTopRight},
    {"DrawCenterLeft", ZGraphicResizeBump::kCenterLeft},
    {"DrawCenterCenter", ZGraphicResizeBump::kCenterCenter},
    {"DrawCenterRight", ZGraphicResizeBump::kCenterRight},
    {"DrawBottomLeft", ZGraphicResizeBump::kBottomLeft},
    {"DrawBottomCenter", ZGraphicResizeBump::kBottomCenter},
    {"DrawBottomRight", ZGraphicResizeBump::kBottomRight},
};

} // namespace

void ZGraphicResizeBump::setCuts(int left, int top, int right, int bottom) {
    // Each side is limited by itself. Left plus right may still exceed the width of the source or
    // the graphic, so drawParts can meet negative inner sizes.
    const int m = ZLayoutAttributes::kMaxImageSide;
    _cuts = ZRect(ZLayoutAttributes::clamp(left, 0, m), ZLayoutAttributes::clamp(top, 0, m),
                  ZLayoutAttributes::clamp(right, 0, m), ZLayoutAttributes::clamp(bottom, 0, m));
}

void ZGraphicResizeBump::readAttributes(XML::Element& element) {
    ZGraphicImage::readAttributes(element);
    int flags = 0;
    // An absent attribute counts as true: an element that names no part gives 0x777, which is
    // kAllParts, and one that switches off just the centre gives 0x757.
    for (const PartAttribute& part : kParts)
        if (ZLayoutAttributes::readBool(element, part.name, true))
            flags |= part.flag;
    _drawFlags = flags;
}

void ZGraphicResizeBump::writeAttributes(XML::Writer& writer) {
    ZGraphicImage::writeAttributes(writer);
    for (const PartAttribute& part : kParts)
        writer.writeAttribute(part.name, (_drawFlags & part.flag) != 0, true);
}

void ZGraphicResizeBump::readCuts(XML::Element& element, void* self) {
    auto* graphic = static_cast<ZGraphicResizeBump*>(self);
    // Starting from the current cuts keeps the sides the element does not name. readIntRect lets
    // negative values through; setCuts raises them to 0.
    ZRect r = graphic->_cuts;
    ZLayoutAttributes::readIntRect(element, r);
    graphic->setCuts(r.left, r.top, r.right, r.bottom);
}

void ZGraphicResizeBump::readChildren(XML::Element& element, const XML::Binding* table) {
    // The first entry chains the caller's table, or the terminator when there is none. readCuts
    // casts its void pointer straight back to this class, so the pointer stored here must be a
    // ZGraphicResizeBump*, as this is.
    const XML::Binding own[3] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("BumpCuts", &ZGraphicResizeBump::readCuts, this),
        XML::Binding(),
    };
    ZGraphicImage::readChildren(element, own);
}

void ZGraphicResizeBump::writeChildren(XML::Writer& writer) {
    ZGraphicImage::writeChildren(writer);
    ZLayoutAttributes::writeIntRect(writer, "BumpCuts", _cuts);
}

void ZGraphicResizeBump::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicImage::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(width());
    key.appendChar(',');
    key.appendInt(height());
    // Bumps that leave parts out render differently from the same image drawn whole.
    if (_drawFlags != kAllParts) {
        // The flags go in as a decimal number: at 100 by 50 without the centre, the part added to
        // the base key is ":100,50:1879".
        key.appendChar(':');
        key.appendInt(_drawFlags);
    }
}

void ZGraphicResizeBump::drawParts(ZDrawContext& dc, CPImage* source) {
    if (!source || source->bitmap()->isEmpty())
        return;
    // 64-bit: cuts and sizes are bounded, but their differences are taken before any clipping.
    const long long L = _cuts.left, T = _cuts.top, R = _cuts.right, B = _cuts.bottom;
    const long long sw = source->width(), sh = source->height();
    const long long w = width(), h = height();
    // Inner sizes of the source (siw, sih) and of the graphic (dw, dh). With a 30 by 20 source,
    // cuts 10, 5, 10, 5 and a graphic of 100 by 50, the 10 by 10 source centre fills 80 by 40
    // pixels from (10, 5), and the right column starts at 90.
    const long long siw = sw - R - L, sih = sh - B - T;
    const long long dw = w - R - L, dh = h - B - T;
    ZBMCopy copy;
    struct Part {
        int flag;
        bool drawn;
        long long dx, dy, dwidth, dheight, sx, sy, swidth, sheight;
        bool tiled;
    };
    // Corners pass -1 for both destination sizes and edges pass it for their thickness, so borders
    // keep their source size. Right and bottom cells are placed back from the far side, at w - R
    // and h - B. The drawn field leaves out a tiled cell whose stretch is exactly 0.
    const Part parts[] = {
        {kTopLeft, true, 0, 0, -1, -1, 0, 0, L, T, false},
        {kTopCenter, dw != 0, L, 0, dw, -1, L, 0, siw, T, true},
        {kTopRight, true, w - R, 0, -1, -1, sw - R, 0, R, T, false},
        {kCenterLeft, dh != 0, 0, T, -1, dh, 0, T, L, sih, true},
        {kCenterCenter, dh != 0 && dw != 0, L, T, dw, dh, L, T, siw, sih, true},
        {kCenterRight, dh != 0, w - R, T, -1, dh, sw - R, T, R, sih, true},
        {kBottomLeft, true, 0, h - B, -1, -1, 0, sh - B, L, B, false},
        {kBottomCenter, dw != 0, L, h - B, dw, -1, L, sh - B, siw, B, true},
        {kBottomRight, true, w - R, h - B, -1, -1, sw - R, sh - B, R, B, false},
    };
    for (const Part& part : parts) {
        // A part of no source pixels (a zero cut, a source smaller than its cuts) draws nothing.
        if (!(_drawFlags & part.flag) || !part.drawn || part.swidth < 1 || part.sheight < 1)
            continue;
        ZBlitRequest r;
        r.source = source;
        r.mode = &copy;
        r.dstX = static_cast<int>(part.dx);
        r.dstY = static_cast<int>(part.dy);
        // A negative destination size stands for the source rectangle's own size.
        r.dstWidth = part.dwidth < 0 ? -1 : static_cast<int>(part.dwidth);
        r.dstHeight = part.dheight < 0 ? -1 : static_cast<int>(part.dheight);
        r.srcX = static_cast<int>(part.sx);
        r.srcY = static_cast<int>(part.sy);
        r.width = static_cast<int>(part.swidth);
        r.height = static_cast<int>(part.sheight);
        if (part.tiled)
            dc.blitTiled(r);
        else
            dc.blit(r);
    }
}

bool ZGraphicResizeBump::render(CPImage* target, CPImage* source) {
    target->bitmap()->resize(width(), height());
    // Cells that drawParts skips, and the whole target when there is no source, keep this 0.
    target->bitmap()->fill(0);
    if (source && !target->bitmap()->isEmpty()) {
        ZDrawContext dc(target);
        drawParts(dc, source);
    }
    return ZGraphicBase::render(target, source);
}
