#pragma once

#include "CPImage.h"
#include "../xml/XMLTestSupport.h"
#include "ZGUIObject.h"
#include "ZImageKeyBuffer.h"
#include "ZLayoutWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Helpers of the graphics tests: loading one element, images as alpha tables, cached fixtures.

// Loads document (its root names the object's class) into object; false when it fails.
inline bool loadLayout(ZGUIObject& object, const std::string& document) {
    return object.loadFromMemory(document.data(), static_cast<int>(document.size()));
}

// The layout text an object writes of itself.
inline std::string writtenLayout(ZGUIObject& object) {
    xmltest::StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    object.writeObject(writer);
    return sink.text;
}

// The alpha bytes of an image, row by row.
inline std::vector<int> alphaOf(const CPImage& image) {
    std::vector<int> alpha;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            alpha.push_back(static_cast<int>(image.pixel(x, y) >> 24));
    return alpha;
}

// A cached source image named n, w x h, whose pixel (x, y) is pixelAt(x, y), for a test's life.
struct CachedFixture {
    template <class F> CachedFixture(const std::string& n, int w, int h, F pixelAt) : name(n) {
        CPImage image(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.bitmap()->setPixel(x, y, pixelAt(x, y));
        image.acquireCached(name);
    }
    CachedFixture(const std::string& n, const CPImage& image) : name(n) {
        CPImage copy(image);
        copy.acquireCached(name);
    }
    ~CachedFixture() { CPImageCache::release(CPImageCache::find(name)); }
    CachedFixture(const CachedFixture&) = delete;
    CachedFixture& operator=(const CachedFixture&) = delete;
    std::string name;
};

template <class G> std::string imageKeyOf(G& graphic) {
    ZImageKeyBuffer key;
    graphic.appendImageKey(key);
    return std::string(key.text, static_cast<std::size_t>(key.length));
}
