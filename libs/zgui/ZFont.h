#pragma once

#include "CPFont.h"
#include "ZImageKeyBuffer.h"

#include <string>

namespace XML {
class Element;
class Writer;
} // namespace XML

class CPStream;
class ZGraphicBase;

// The font of a text graphic: a CPFont that is read from and written to layouts, can take its
// settings from another layout document ("ResourceName") and adds its parameters to image keys.
class ZFont : public CPFont {
public:
    ZFont() = default;

    // Reads ResourceName (the document first), Family, PixelSize, Stretch, Antialiased, Weight,
    // Bold and Italic. Relative resource names resolve from context (may be null).
    void readElement(XML::Element& element, ZGraphicBase* context);
    // One empty element.
    void writeElement(const std::string& elementName, XML::Writer& writer);
    // A font document ("Font" elements) from the stream's file; false when it is empty or does
    // not parse (traced).
    bool loadFromStream(CPStream& stream);
    // The same from a file; a failure is shown in a message box.
    bool loadFromFile(const std::string& path);
    // "ZFont:" family "," height "," weight "," stretch "," flags.
    void appendImageKey(ZImageKeyBuffer& key);

    std::string family() const { return face(); }
    const std::string& resourceName() const { return _resourceName; }
    // The pixel size as it is now: the size when it is one, else the point size at the font's
    // resolution.
    int currentPixelSize();

private:
    bool loadDocument(const char* data, int size, const std::string& path, bool showErrors);
    static void readFontElement(XML::Element& element, void* font);

    std::string _resourceName;
};
