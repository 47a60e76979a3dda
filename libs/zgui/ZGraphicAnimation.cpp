/*
 * Shows one frame of a film-strip source by copying it into the target before the base fill runs.
 * The active frame is part of the image key, so changing it makes the next getImage look for a
 * different cached image. The split frame is only stored, read and written here; render does not
 * use it, so the key leaves it out.
 */
#include "ZGraphicAnimation.h"

#include "CPImage.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

void ZGraphicAnimation::readAttributes(XML::Element& element) {
    ZGraphicImage::readAttributes(element);
    _activeFrame = ZLayoutAttributes::readInt(element, "ActiveFrame", _activeFrame);
    _splitFrame = ZLayoutAttributes::readInt(element, "SplitFrame", _splitFrame);
}

void ZGraphicAnimation::writeAttributes(XML::Writer& writer) {
    ZGraphicImage::writeAttributes(writer);
    writer.writeAttribute("ActiveFrame", _activeFrame);
    writer.writeAttribute("SplitFrame", _splitFrame);
}

void ZGraphicAnimation::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicImage::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(_activeFrame);
}

int ZGraphicAnimation::frameCount() {
    CPImage* source = sourceImage();
    const CPAnimationBitmap* strip = source ? source->bitmap()->asAnimationBitmap() : nullptr;
    return strip ? static_cast<int>(strip->frames().size()) : 0;
}

bool ZGraphicAnimation::render(CPImage* target, CPImage* source) {
    const CPAnimationBitmap* strip = source ? source->bitmap()->asAnimationBitmap() : nullptr;
    // An index outside the strip, such as 5 of 5 frames, leaves the target as it came.
    if (strip && _activeFrame >= 0 && static_cast<std::size_t>(_activeFrame) < strip->frames().size())
        if (const CPBitmap* frame = strip->frames()[static_cast<std::size_t>(_activeFrame)])
            target->setBitmap(*frame);
    return ZGraphicBase::render(target, source);
}
