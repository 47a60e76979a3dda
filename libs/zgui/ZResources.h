#pragma once

#include <string>

namespace XML {
class Element;
}
class ZLayoutWriter;

// The image declarations of a layout document: "ZResources" elements holding "Image" elements
// that put named images into the image cache, read before the document's root.
struct ZResources {
    // Element handler for a "ZResources" element (context unused).
    static void readElement(XML::Element& element, void* context);
    // Writes the "ZResources" element of the images that writer collected, saving each image's
    // bitmap beside the written document.
    static void write(ZLayoutWriter& writer);

    // One "Image" declaration as read; width and height are -1 when absent, color
    // opaque white.
    struct Declaration {
        std::string path;
        std::string uniqueName;
        bool hasPath = false;
        bool hasUniqueName = false;
        int width = -1;
        int height = -1;
        unsigned int color = 0xFFFFFFFFu;
    };
    // Caches the declared image. documentPath is the path of the document that declares it
    // (empty for a document from a stream: a relative path then resolves against the resource
    // folder). False when nothing was cached.
    static bool declare(const Declaration& declaration, const std::string& documentPath);
};
