/*
 * Recolours a rendered image with one solid colour. Each pixel's brightness scales the style's
 * red, green and blue, while its alpha scales the style's alpha, so shape and soft edges remain.
 * The same packed colour goes into the image key and the layout attributes, and those methods run
 * the base class first, which handles the two intensities that fill also uses.
 */
#include "ZFSColor.h"

#include "CPImage.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

void ZFSColor::appendKey(ZImageKeyBuffer& key) const {
    ZFillStyle::appendKey(key);
    key.appendChar(':');
    key.appendUnsigned(_colour);
}

void ZFSColor::readAttributes(XML::Element& element) {
    ZFillStyle::readAttributes(element);
    // Absent channels give opaque black rather than the colour held so far, unlike the
    // intensities, which keep their values.
    const uint32_t r = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "R", 0));
    const uint32_t g = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "G", 0));
    const uint32_t b = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "B", 0));
    const uint32_t a = static_cast<uint32_t>(ZLayoutAttributes::readChannel(element, "A", 255));
    _colour = (a << 24) | (r << 16) | (g << 8) | b;
}

void ZFSColor::writeAttributes(XML::Writer& writer) {
    ZFillStyle::writeAttributes(writer);
    // These defaults must stay the same as those in readAttributes.
    writer.writeAttribute("R", static_cast<int>((_colour >> 16) & 0xFF), 0);
    writer.writeAttribute("G", static_cast<int>((_colour >> 8) & 0xFF), 0);
    writer.writeAttribute("B", static_cast<int>(_colour & 0xFF), 0);
    writer.writeAttribute("A", static_cast<int>(_colour >> 24), 255);
}

void ZFSColor::fill(CPImage* target) {
    if (!target || target->bitmap()->isEmpty())
        return;
    const double si = _sourceIntensity;
    const long long rs = ZLayoutAttributes::truncateInt32(((_colour >> 16) & 0xFF) * si);
    const long long gs = ZLayoutAttributes::truncateInt32(((_colour >> 8) & 0xFF) * si);
    const long long bs = ZLayoutAttributes::truncateInt32((_colour & 0xFF) * si);
    const long long as = ZLayoutAttributes::truncateInt32((_colour >> 24) * si);
    // DestIntensity 1 adds nothing, 0.5 raises the brightness by 127, and 0 lifts every pixel to
    // 255, which gives a flat colour.
    const long long off = ZLayoutAttributes::truncateInt32(255 - static_cast<double>(_destIntensity) * 255);
    uint32_t* p = target->bitmap()->writablePixels();
    const long long count = static_cast<long long>(target->width()) * target->height();
    for (long long i = 0; i < count; ++i) {
        const uint32_t s = p[i];
        long long l = luminance(s) + off;
        if (l > 255)
            l = 255;
        const uint32_t a = static_cast<uint32_t>(clampChannel(((s >> 24) * as) >> 8));
        // Brightness 128 with a scaled red of 200 gives 25600 >> 8 = 100. Intensities outside 0 ..
        // 1 can push the result out of the byte range, hence the clamp.
        const uint32_t r = static_cast<uint32_t>(clampChannel((l * rs) >> 8));
        const uint32_t g = static_cast<uint32_t>(clampChannel((l * gs) >> 8));
        const uint32_t b = static_cast<uint32_t>(clampChannel((l * bs) >> 8));
        p[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}
