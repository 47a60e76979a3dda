/*
 * Reads and writes a tool tip's text and offset as XML, unescaping the text on the way in and
 * escaping it on the way out.
 */
#include "ZToolTipInfo.h"

#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZLayoutAttributes.h"

void ZToolTipInfo::readAttributes(XML::Element& element) {
    // Without a "Text" attribute the present text stays.
    if (const char* text = element.getString("Text", nullptr))
        _text = ZLayoutAttributes::unescapeText(text);
}

void ZToolTipInfo::readOffset(XML::Element& element, void* self) {
    ZLayoutAttributes::readIntPoint(element, static_cast<ZToolTipInfo*>(self)->_offset);
}

void ZToolTipInfo::readChildren(XML::Element& element, const XML::Binding* table) {
    // The caller's table comes first, with the terminator in place of null; this is passed along
    // for the static readOffset.
    const XML::Binding own[3] = {
        XML::Binding(table ? table : &XML::Binding::terminator, nullptr),
        XML::Binding("Offset", &ZToolTipInfo::readOffset, this),
        XML::Binding(),
    };
    ZGUIObject::readChildren(element, own);
}

void ZToolTipInfo::writeAttributes(XML::Writer& writer) {
    writer.writeAttribute("Text", ZLayoutAttributes::escapeText(_text));
}

void ZToolTipInfo::writeChildren(XML::Writer& writer) {
    if (_offset != ZPoint(0, 0))
        ZLayoutAttributes::writeIntPoint(writer, "Offset", _offset);
}
