#pragma once

#include <string>
#include <vector>

#include "CPPtrArray.h"

class CPBinaryInputStream;
class CPBinaryOutputStream;
class CPAnimationBitmap;

// The pixel block that bitmaps share: width x height pixels 0xAARRGGBB, rows top-down; pixels
// is null when the block is empty. The count is a plain integer (GUI thread only).
struct CPPixelData {
    int refCount = 1;
    unsigned int* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A 32-bit ARGB bitmap: a handle on a counted pixel block. Copies share the block; every
// writer gives the bitmap a private copy first when the block is shared (copy-on-write).
class CPBitmap {
public:
    CPBitmap();
    // Shares the other bitmap's block.
    CPBitmap(const CPBitmap& other);
    CPBitmap& operator=(const CPBitmap& other);

    virtual const char* className() const;
    // A new bitmap of the same class sharing the pixels.
    virtual CPBitmap* clone() const;
    virtual bool isKindOf(const char* name) const;
    virtual const CPAnimationBitmap* asAnimationBitmap() const;
    virtual CPAnimationBitmap* asAnimationBitmap();
    virtual ~CPBitmap();
    // Drops the block and takes a new empty one.
    virtual void clear();
    // The object data: u32 width, u32 height, the pixels. A size <= 0 (as signed) reads no
    // pixels; a size whose pixel bytes exceed INT_MAX or what remains in the stream fails, as do
    // incomplete size words or pixel data. A failed read leaves the bitmap empty.
    virtual bool read(CPBinaryInputStream& stream);
    virtual bool write(CPBinaryOutputStream& stream) const;

    // A new block of width x height undefined pixels; a size below 1, or one whose pixel bytes
    // exceed INT_MAX, leaves the bitmap empty.
    void resize(int width, int height);
    void fill(unsigned int argb);
    void setPixel(int x, int y, unsigned int argb);
    unsigned int pixel(int x, int y) const;
    // Replaces a shared block by a private copy; a block of one owner is kept.
    void detach();
    // Shares the other bitmap's block (its own is dropped).
    void share(const CPBitmap& other);

    int width() const { return _data->width; }
    int height() const { return _data->height; }
    bool isEmpty() const { return _data->pixels == nullptr; }
    // The pixels for reading (null when empty).
    const unsigned int* pixels() const { return _data->pixels; }
    // The pixels for writing: detaches a shared block first.
    unsigned int* writablePixels();
    const CPPixelData* pixelData() const { return _data; }

    // One bitmap block (magic, byte-order byte, class name, object data) into a new file.
    bool saveFile(const std::string& path) const;
    // One bitmap block into a stream.
    bool writeBlock(CPBinaryOutputStream& stream) const;

protected:
    void release();

    CPPixelData* _data;
};

// A bitmap with frames; it shows (shares the block of) the frame at its current index, or is
// empty when the index is outside the frames.
class CPAnimationBitmap : public CPBitmap {
public:
    CPAnimationBitmap();
    // Clones every frame and shows the same frame.
    CPAnimationBitmap(const CPAnimationBitmap& other);
    CPAnimationBitmap& operator=(const CPAnimationBitmap& other);
    ~CPAnimationBitmap() override;

    const char* className() const override;
    CPBitmap* clone() const override;
    bool isKindOf(const char* name) const override;
    const CPAnimationBitmap* asAnimationBitmap() const override;
    CPAnimationBitmap* asAnimationBitmap() override;
    // Empties the block and deletes the frames; the current index stays.
    void clear() override;
    // u32 frame count, then per frame its class name and object data. Animation frames nest at
    // most kMaxNesting levels deep.
    bool read(CPBinaryInputStream& stream) override;
    bool write(CPBinaryOutputStream& stream) const override;

    void setCurrentFrame(int index);
    int currentFrame() const { return _current; }
    // The owned frames; after changing them call setCurrentFrame to show one.
    CPAutoPtrArray<CPBitmap>& frames() { return _frames; }
    const CPAutoPtrArray<CPBitmap>& frames() const { return _frames; }

    static constexpr int kMaxNesting = 8;

private:
    void copyFrames(const CPAnimationBitmap& other);
    void showCurrent();

    CPAutoPtrArray<CPBitmap> _frames;
    int _current = 0;
};

// Creates bitmaps by class name: the first entry whose name is exactly equal wins.
class CPBitmapClassFactory {
public:
    using CreateFunction = CPBitmap* (*)();
    void registerClass(const char* className, CreateFunction create);
    // A new bitmap, or null for an unknown name.
    CPBitmap* create(const std::string& className) const;

private:
    struct Entry {
        std::string className;
        CreateFunction create;
    };
    std::vector<Entry> _entries;
};

// The process-wide factory, holding "CPBitmap" and "CPAnimationBitmap" in that order.
CPBitmapClassFactory& bitmapClassFactory();
// Registers the two built-in classes (done once by bitmapClassFactory).
void initBitmapClassFactory(CPBitmapClassFactory& factory);

// One bitmap block from the stream: a new bitmap, or null for a wrong or incomplete magic or
// byte-order byte, an unknown class or object data that does not read.
CPBitmap* readBitmapBlock(CPBinaryInputStream& stream);
// readBitmapBlock on a file; null when it cannot be opened.
CPBitmap* loadBitmapFile(const std::string& path);
