/*
 * Renders a blurred image and, if asked, cuts the shape of the unblurred original out of it. The
 * blur radius and the mask flag come from the layout and enter the image key, as both change the
 * result. Rendering keeps a private copy of the original, because it is needed again after the
 * target has been overwritten.
 */
#include "ZBlurImage.h"

#include "CPImage.h"
#include "XMLWriter.h"
#include "ZBlitModes.h"
#include "ZDrawContext.h"
#include "ZLayoutAttributes.h"

void ZBlurImage::setBlur(int radius) {
    _blur = ZLayoutAttributes::clamp(radius, 0, kMaxBlur);
}

void ZBlurImage::readAttributes(XML::Element& element) {
    ZGraphicImage::readAttributes(element);
    // The current radius serves as the default, and setBlur limits whatever was read.
    setBlur(ZLayoutAttributes::readInt(element, "Blur", _blur));
    _alphaMask = ZLayoutAttributes::readBool(element, "AlphaMask", _alphaMask);
}

void ZBlurImage::writeAttributes(XML::Writer& writer) {
    ZGraphicImage::writeAttributes(writer);
    writer.writeAttribute("Blur", _blur, kDefaultBlur);
    writer.writeAttribute("AlphaMask", _alphaMask, true);
}

// With the default settings this adds ":5,1" to the nine-part key.
void ZBlurImage::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicResizeBump::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(_blur);
    key.appendChar(',');
    key.appendInt(_alphaMask ? 1 : 0);
}

bool ZBlurImage::render(CPImage* target, CPImage* source) {
    if (!source)
        return false;
    CPImage parts;
    const CPImage* unblurred = source;
    if (_imageReference.empty()) {
        parts.bitmap()->resize(source->width(), source->height());
        // Parts need not cover the whole bitmap, so it starts out transparent.
        parts.bitmap()->fill(0);
        if (!parts.bitmap()->isEmpty()) {
            ZDrawContext dc(&parts);
            drawParts(dc, source);
        }
        unblurred = &parts;
    }
    // Keeps the unblurred pixels apart from the target, which may be the same image.
    const CPImage mask(*unblurred);
    // The order matters: blur, then the base rendering, then the cut, which clears what the first
    // two steps left.
    target->blurFrom(mask, _blur, 8);
    ZGraphicBase::render(target, source);
    if (_alphaMask && !target->bitmap()->isEmpty() && !mask.bitmap()->isEmpty()) {
        ZBMAlphaCut cut;
        // At 255 soft edges of the mask leave the blur beneath them in place.
        cut.setThreshold(255);
        ZBlitRequest r;
        r.source = const_cast<CPImage*>(&mask);
        r.mode = &cut;
        // The mask is shifted by the radius on both axes, 5 pixels each by default. Its size stays
        // unset, which takes the whole image.
        r.dstX = _blur;
        r.dstY = _blur;
        ZDrawContext dc(target);
        dc.blit(r);
    }
    return true;
}
