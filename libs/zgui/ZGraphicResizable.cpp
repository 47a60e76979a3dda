/*
 * Extends the image graphic's XML reading, XML writing and image key with a mode and the current
 * size, so two sizes of one image get different keys.
 */
#include "ZGraphicResizable.h"

#include "XMLElement.h"
#include "XMLWriter.h"

#include <strings.h>

void ZGraphicResizable::readAttributes(XML::Element& element) {
    ZGraphicImage::readAttributes(element);
    const char* mode = element.getString("Mode", nullptr);
    // Starting from free drops a mode left by an earlier read; an unknown word counts as free too,
    // and writeAttributes writes nothing for it.
    _mode = kFree;
    if (mode && strcasecmp(mode, "min") == 0)
        _mode = kMin;
    else if (mode && strcasecmp(mode, "max") == 0)
        _mode = kMax;
}

void ZGraphicResizable::writeAttributes(XML::Writer& writer) {
    if (_mode == kMin)
        writer.writeAttribute("Mode", "Min");
    else if (_mode == kMax)
        writer.writeAttribute("Mode", "Max");
    ZGraphicImage::writeAttributes(writer);
}

void ZGraphicResizable::appendImageKey(ZImageKeyBuffer& key) {
    ZGraphicImage::appendImageKey(key);
    key.appendChar(':');
    key.appendInt(width());
    key.appendChar(',');
    key.appendInt(height());
}
