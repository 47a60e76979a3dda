/*
 * Turns image declarations in a layout into entries of the image cache, and writes such
 * declarations back. On reading, each Image element becomes a Declaration that goes to declare,
 * which loads a file or builds a solid-colour bitmap and stores it under the unique name. On
 * writing, the names collected by the layout writer are looked up in the same cache, so the
 * graphics must have been written before.
 */
#include "ZResources.h"

#include "CPFileInfo.h"
#include "CPImage.h"
#include "CPStdioFile.h"
#include "CPUtilities.h"
#include "XMLBinding.h"
#include "XMLElement.h"
#include "ZLayoutAttributes.h"
#include "ZLayoutParser.h"
#include "CPResources.h"
#include "ZLayoutWriter.h"

namespace {

void readImage(XML::Element& element, void*) {
    ZResources::Declaration d;
    const char* path = element.getString("Path", nullptr);
    const char* name = element.getString("UniqueName", nullptr);
    // Presence is kept apart from the value, so an attribute that is present but empty still
    // counts as given.
    d.hasPath = path != nullptr;
    d.hasUniqueName = name != nullptr;
    d.path = path ? path : "";
    d.uniqueName = name ? name : "";
    d.width = ZLayoutAttributes::readInt(element, "width", -1);
    d.height = ZLayoutAttributes::readInt(element, "height", -1);
    d.color = ZLayoutAttributes::readColor(element, "color", 0xFFFFFFFFu);
    // A parser of another type knows no document path; the empty string then selects the resource
    // folder.
    const auto* parser = dynamic_cast<const ZLayoutParser*>(element.parser());
    ZResources::declare(d, parser ? parser->documentPath() : std::string());
}

// The file an image declaration names: the path as given when a file is there, else relative to
// the declaring document's folder (the resource folder for a document without a path).
std::string resolveImagePath(const std::string& path, const std::string& documentPath) {
    // The path as given wins. Otherwise "knob.png" declared in "skins/main.xml" resolves to
    // "skins/knob.png".
    if (CPStdioFile(path).exists())
        return path;
    if (documentPath.empty())
        return resourceFolder() + path;
    CPFileInfo info(documentPath);
    info.setName(path);
    return info.path();
}

} // namespace

void ZResources::readElement(XML::Element& element, void*) {
    // The default-constructed binding marks the end of the table.
    const XML::Binding table[2] = {XML::Binding("Image", &readImage, nullptr), XML::Binding()};
    element.parseChildren(table, nullptr);
}

bool ZResources::declare(const Declaration& d, const std::string& documentPath) {
    if (!d.hasUniqueName)
        return false;
    CPImage* cached = CPImageCache::find(d.uniqueName);
    if (d.hasPath) {
        // Loaded into a temporary first: a cached image keeps its pixels when the file fails.
        CPImage loaded;
        if (!loaded.loadFile(resolveImagePath(d.path, documentPath)))
            return false;
        if (cached) {
            // The cached object stays and only its bitmap is replaced, so pointers to it remain
            // valid and show the new pixels.
            cached->setBitmap(*loaded.bitmap());
            cached->setPath(loaded.path());
            CPImageCache::acquire(*cached);
        } else {
            loaded.acquireCached(d.uniqueName);
        }
        return true;
    }
    // Without a path both sides are required; an absent one arrives as -1 and ends here.
    if (d.width <= 0 || d.height <= 0)
        return false;
    // Checked before the bitmap is created: a side of 16384 passes, 16385 is refused.
    if (d.width > ZLayoutAttributes::kMaxImageSide || d.height > ZLayoutAttributes::kMaxImageSide) {
        debugTrace("ZResources: image %s of %d x %d is larger than %d pixels a side; not cached",
                   d.uniqueName.c_str(), d.width, d.height, ZLayoutAttributes::kMaxImageSide);
        return false;
    }
    CPImage solid(d.width, d.height, d.color);
    if (cached) {
        cached->setBitmap(*solid.bitmap());
        CPImageCache::acquire(*cached);
    } else {
        solid.acquireCached(d.uniqueName);
    }
    return true;
}

void ZResources::write(ZLayoutWriter& writer) {
    writer.startElement("ZResources");
    const CPFileInfo document(writer.documentPath());
    for (const std::string& name : writer.imageNames()) {
        CPImage* image = CPImageCache::find(name);
        // A name no longer cached, or an image without a path, has no file name to declare and is
        // left out.
        if (!image || image->path().empty())
            continue;
        // Only the name is kept, so "art/knob.png" is written as "knob.png" and is found beside
        // the document when read back.
        const std::string fileName = CPFileInfo(image->path()).name();
        writer.beginStartTag("Image");
        writer.writeAttribute("Path", fileName);
        writer.writeAttribute("UniqueName", name);
        writer.endEmptyElement();
        image->bitmap()->saveFile(document.folder() + fileName);
    }
    writer.endElement();
}
