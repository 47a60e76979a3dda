/*
 * Moves a font's settings between layout elements, separate font documents and image keys.
 * readElement may open a document named by the element, and that document's Font elements come
 * back through the parser into readElement on the same object. The element's own attributes are
 * applied afterwards and therefore override the document's. Stream and file loading share
 * loadDocument and differ in the data source and in whether errors are shown.
 */
#include "ZFont.h"

#include "CPBinaryInputStream.h"
#include "CPResources.h"
#include "CPStream.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "XMLInputSource.h"
#include "XMLWriter.h"
#include "ZGraphicBase.h"
#include "ZLayoutAttributes.h"
#include "ZLayoutIncludeGuard.h"
#include "ZLayoutParser.h"

#include <memory>
#include <vector>

namespace {

// The weights that the Bold attribute stands for when read. On writing, only a weight of exactly
// 100 counts as bold.
constexpr int kBold = 100;
constexpr int kNormal = 40;
constexpr int kDefaultPixelSize = 12;
constexpr int kDefaultStretch = 100;

} // namespace

int ZFont::currentPixelSize() {
    if (pixelSize())
        return size();
    return ZLayoutAttributes::truncateInt32(size() * 72.0 / dpi());
}

void ZFont::readElement(XML::Element& element, ZGraphicBase* context) {
    if (const char* resource = element.getString("ResourceName", nullptr)) {
        _resourceName = resource;
        std::string resolved = _resourceName;
        // Without a context the name is used as written.
        if (context)
            context->resolveResourcePath(resolved);
        // A font document that includes itself (directly or through others) is read once.
        ZLayoutIncludeGuard guard(resolved);
        CPMemBinaryInputStream stream;
        // The result is not checked: if the document cannot be opened or parsed, reading goes on
        // with the attributes below.
        if (guard.entered() && openResource(stream, resolved))
            loadFromStream(stream);
    }
    // From here on each default is the font's present value, so settings from the document survive
    // where the element says nothing.
    setFace(ZLayoutAttributes::readText(element, "Family", face()));
    // The default must be taken before kPixelSize is set, because currentPixelSize converts only
    // while the size is not yet in pixels.
    const int pixels = ZLayoutAttributes::readInt(element, "PixelSize", currentPixelSize());
    setSize(ZLayoutAttributes::clamp(pixels, 0, CPFont::kMaxPixelHeight));
    setFlags(flags() | kPixelSize);
    setStretch(ZLayoutAttributes::readInt(element, "Stretch", stretch()));
    const bool smooth = ZLayoutAttributes::readBool(element, "Antialiased", antialiased());
    setFlags(smooth ? flags() | kAntialiased : flags() & ~kAntialiased);
    setWeight(ZLayoutAttributes::readInt(element, "Weight", weight()));
    // Read after Weight so that it wins: Weight 70 with Bold true ends at 100, with Bold false at
    // 40.
    if (element.getString("Bold", nullptr)) {
        const bool bold = ZLayoutAttributes::readBool(element, "Bold", weight() == kBold);
        setWeight(bold ? kBold : kNormal);
    }
    const bool slanted = ZLayoutAttributes::readBool(element, "Italic", italic());
    setFlags(slanted ? flags() | kItalic : flags() & ~kItalic);
}

void ZFont::writeElement(const std::string& elementName, XML::Writer& writer) {
    writer.beginStartTag(elementName.c_str());
    writer.writeAttribute("Family", face());
    writer.writeAttribute("PixelSize", currentPixelSize(), kDefaultPixelSize);
    // Bold is left out for other weights, since a false value would turn a weight of 70 into 40
    // when read back.
    if (weight() == kBold)
        writer.writeAttribute("Bold", true);
    writer.writeAttribute("Weight", weight(), kNormal);
    writer.writeAttribute("Stretch", stretch(), kDefaultStretch);
    writer.writeAttribute("Italic", italic(), false);
    writer.writeAttribute("Antialiased", antialiased(), false);
    if (!_resourceName.empty())
        writer.writeAttribute("ResourceName", _resourceName);
    writer.endEmptyElement();
}

void ZFont::appendImageKey(ZImageKeyBuffer& key) {
    key.append("ZFont:");
    key.append(face().c_str());
    key.appendChar(',');
    const int h = pixelSize() ? ZLayoutAttributes::truncateInt32(dpi() * static_cast<double>(size()) * 0.013888889)
                              : size();
    key.appendInt(h);
    key.appendChar(',');
    key.appendInt(weight());
    key.appendChar(',');
    key.appendInt(stretch());
    key.appendChar(',');
    // The flags go in whole, so a change of italic or antialiasing also changes the key.
    key.appendUnsigned(static_cast<uint32_t>(flags()));
}

void ZFont::readFontElement(XML::Element& element, void* font) {
    // Nested documents have no graphic to resolve against, hence the null context.
    static_cast<ZFont*>(font)->readElement(element, nullptr);
}

bool ZFont::loadDocument(const char* data, int size, const std::string& path, bool showErrors) {
    struct Document {
        const char* data;
        int size;
        const std::string* path;
    };
    // Holds pointers to the arguments only, which is enough because parsing ends before this
    // method returns.
    const Document document{data, size, &path};
    // The lambda captures nothing and gets its state through the context pointer. Null data
    // selects the file at path.
    ZLayoutSourceMaker makeSource = [](const void* context) -> std::unique_ptr<XML::InputSource> {
        const auto* d = static_cast<const Document*>(context);
        if (d->data)
            return std::make_unique<XML::MemoryInputSource>(d->data, d->size);
        return std::make_unique<XML::FileInputSource>(d->path->c_str());
    };
    const XML::Binding table[2] = {XML::Binding("Font", &ZFont::readFontElement, this), XML::Binding()};
    return zguiParseLayout(makeSource, &document, path, table, this, showErrors);
}

bool ZFont::loadFromStream(CPStream& stream) {
    // Declared out here so that the buffer outlives the parse, as data may point into it.
    std::vector<char> bytes;
    const char* data = nullptr;
    int size = 0;
    if (!zguiStreamDocument(stream, bytes, data, size))
        return false;
    // A stream has no path to pass on, and its errors do not go to a message box.
    return loadDocument(data, size, std::string(), false);
}

bool ZFont::loadFromFile(const std::string& path) {
    if (path.empty())
        return false;
    return loadDocument(nullptr, 0, path, true);
}
