/*
 * Fills a bitmap with opaque white inside the frame and transparent pixels elsewhere, then lets
 * the base's render finish it.
 */
#include "ZGraphicRect.h"

#include "CPImage.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

void ZGraphicRect::readAttributes(XML::Element& element) {
    ZGraphicBase::readAttributes(element);
    _lineWidth = ZLayoutAttributes::readInt(element, "LineWidth", _lineWidth);
}

void ZGraphicRect::writeAttributes(XML::Writer& writer) {
    ZGraphicBase::writeAttributes(writer);
    writer.writeAttribute("LineWidth", _lineWidth);
}

// Size and line width decide the pixels, so they belong in the key.
void ZGraphicRect::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicBase::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(width());
    key.appendChar(',');
    key.appendInt(height());
    key.appendChar(',');
    key.appendInt(_lineWidth);
}

bool ZGraphicRect::render(CPImage* target, CPImage* source) {
    const int w = width();
    const int h = height();
    target->bitmap()->resize(w, h);
    if (w <= 0 || h <= 0 || target->bitmap()->isEmpty())
        return false;
    uint32_t* p = target->bitmap()->writablePixels();
    // The wider type keeps w - lw from overflowing for extreme line widths.
    const long long lw = _lineWidth;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Width 10 with line width 2 marks columns 0, 1, 8 and 9; line width 0 marks nothing.
            const bool inFrame = lw < 0 || x < lw || x >= w - lw || y < lw || y >= h - lw;
            p[static_cast<std::size_t>(y) * w + x] = inFrame ? 0xFFFFFFFFu : 0u;
        }
    }
    return ZGraphicBase::render(target, source);
}
