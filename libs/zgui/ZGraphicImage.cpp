/*
 * Copies the source image into the target for the base to colour, and tests hits against the alpha
 * of the rendered result.
 */
#include "ZGraphicImage.h"

#include "CPImage.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

ZGraphicImage::ZGraphicImage(const ZGraphicImage& other)
    : ZGraphicBase(other), _sizeFromImage(const_cast<ZGraphicImage&>(other).sizeFromImage()) {}

void ZGraphicImage::readAttributes(XML::Element& element) {
    ZGraphicBase::readAttributes(element);
    _sizeFromImage = ZLayoutAttributes::readBool(element, "SizeFromImage", defaultSizeFromImage());
}

void ZGraphicImage::writeAttributes(XML::Writer& writer) {
    ZGraphicBase::writeAttributes(writer);
    writer.writeAttribute("SizeFromImage", _sizeFromImage, defaultSizeFromImage());
}

ZGraphicBase* ZGraphicImage::hitSelf(const ZPoint& p) {
    ZGraphicBase* hit = ZGraphicBase::hitSelf(p);
    if (hit != this)
        return hit;
    // Until an image has been rendered nothing can be hit.
    const CPImage* image = _renderedImage;
    if (!image || p.x < 0 || p.y < 0 || p.x >= image->width() || p.y >= image->height())
        return nullptr;
    // Alpha 128 still misses, 129 hits.
    return (image->pixel(p.x, p.y) >> 24) > 0x80 ? this : nullptr;
}

bool ZGraphicImage::render(CPImage* target, CPImage* source) {
    if (!source)
        return false;
    *target = *source;
    return ZGraphicBase::render(target, source);
}
