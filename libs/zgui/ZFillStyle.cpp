/*
 * Keeps the two intensities that fill styles share and moves them between layout, memory and image
 * key; derived styles call these methods first and add their own values.
 */
#include "ZFillStyle.h"

#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

void ZFillStyle::appendKey(ZImageKeyBuffer& key) const {
    key.append(className());
    key.appendChar(':');
    // Fixed point, so 0.5 becomes 32768.
    key.appendInt(ZLayoutAttributes::truncateInt32(static_cast<double>(_sourceIntensity) * 65536));
    key.appendChar(',');
    key.appendInt(ZLayoutAttributes::truncateInt32(static_cast<double>(_destIntensity) * 65536));
}

void ZFillStyle::readAttributes(XML::Element& element) {
    // The current value is the default, so an absent attribute changes nothing.
    _sourceIntensity = ZLayoutAttributes::readFloat(element, "SourceIntensity", _sourceIntensity);
    _destIntensity = ZLayoutAttributes::readFloat(element, "DestIntensity", _destIntensity);
}

void ZFillStyle::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("SourceIntensity", _sourceIntensity, 1.0f);
    writer.writeAttribute("DestIntensity", _destIntensity, 1.0f);
}
