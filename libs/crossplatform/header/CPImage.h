#pragma once

#include <map>
#include <string>

#include "CPBitmap.h"
#include "CPRect.h"

class CPBinaryInputStream;

// A named GUI image with the path it came from (or is exported to). It owns its bitmap, which
// is never null; copies share the pixels until one of them writes.
class CPImage {
public:
    CPImage();
    // width x height pixels of one colour (an empty bitmap for sizes below 1).
    CPImage(int width, int height, unsigned int argb);
    // Stores the path and loads the file; the bitmap stays empty when that fails.
    explicit CPImage(const std::string& path);
    CPImage(const CPImage& other);
    CPImage& operator=(const CPImage& other);
    ~CPImage();

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& path() const { return _path; }
    void setPath(const std::string& path) { _path = path; }
    const CPBitmap* bitmap() const { return _bitmap; }
    CPBitmap* bitmap() { return _bitmap; }
    int width() const { return _bitmap->width(); }
    int height() const { return _bitmap->height(); }

    // Replaces the bitmap by a clone of the given one (which may be this image's own).
    void setBitmap(const CPBitmap& bitmap);
    // One bitmap block from the stream; the bitmap is replaced only when it reads.
    bool load(CPBinaryInputStream& stream);
    // Stores the path, then loads the file; false (bitmap unchanged) when it does not read.
    bool loadFile(const std::string& path);
    unsigned int pixel(int x, int y) const { return _bitmap->pixel(x, y); }
    // Sets the pixels of the rectangle clipped to the bitmap.
    void fillRect(const CPRect& rect, unsigned int argb);
    // Every pixel becomes rgb under its alpha scaled by factor (limited to 0..255).
    void tint(unsigned int rgb, const float& factor);
    // This image becomes the box blur of the source, larger by the blur window; channel k
    // (0 blue, 1 green, 2 red, 3 alpha) is blurred when bit k of channelMask is set. The
    // source may be this image.
    void blurFrom(const CPImage& source, int radius, int channelMask);
    // A black shadow of this image in target: its blurred alpha scaled by factor.
    void shadowTo(CPImage& target, int radius, const float& factor) const;

    // Names this image and hands it to the image cache.
    CPImage* acquireCached(const std::string& name);
    // Makes name unique in the cache (unless its entry holds this image) and gives a pathless
    // image a free path name.png or name_n.png.
    void makeUniqueNameAndPath(std::string& name);

private:
    // Takes a new bitmap in place of the current one; false (nothing changed) for null.
    bool replaceBitmap(CPBitmap* bitmap);

    std::string _name;
    std::string _path;
    CPBitmap* _bitmap;
};

// The process-wide, counted map from image names and render keys to cached images. It holds
// the 20 x 20 white images "#Cursor" and "#SolidRect" from the start. GUI thread only.
class CPImageCache {
public:
    static CPImage* find(const std::string& name);
    // The first cached image, in name order, with exactly this path.
    static CPImage* findByPath(const std::string& path);
    // The cached image of the image's name with one more reference; a copy of the image is
    // entered when there is none.
    static CPImage* acquire(const CPImage& image);
    // Counts down the entry of the image's name (not its address); the last release deletes
    // the cached image. Returns null for the caller's pointer.
    static CPImage* release(CPImage* image);
    // name, or "image" for an empty name, made unique with "_n" (smallest n from 1).
    static void makeUniqueName(std::string& name);
    // The references of a name's entry (0 when there is none).
    static int referenceCount(const std::string& name);

private:
    struct Entry {
        int refCount = 0;
        CPImage* image = nullptr;
    };
    CPImageCache();
    ~CPImageCache();
    static CPImageCache& instance();

    std::map<std::string, Entry> _entries;
};
