/*
 * Holds ARGB images whose pixel blocks are shared between copies by a reference count, and stores
 * them in streams. Copying a bitmap only raises the count; a method that changes pixels calls
 * detach first, so other holders keep their image. An animation owns a list of frames and shows
 * one by sharing its block as its own pixels. Streams name the class of a bitmap, and the factory
 * turns that name into an object whose read() takes the rest. Failed reads leave an empty bitmap,
 * never a null block.
 */
#include "CPBitmap.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "CPAssert.h"
#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"

namespace {
const char kMagic[4] = {'Q', 'K', 'B', 'M'};

// A new block of width x height pixels, or an empty one when a size is below 1, the pixel bytes
// do not fit in INT_MAX or the memory is not there.
CPPixelData* newBlock(int width, int height) {
    // The block's count already includes its first holder, so callers store it without raising the
    // count.
    CPPixelData* block = new CPPixelData;
    if (width < 1 || height < 1)
        return block;
    // Multiplied in 64 bits, as the product can overflow int. 23170 x 23170 is 536848900 and fits
    // below the limit of 536870911; 23171 x 23171 does not.
    std::int64_t count = static_cast<std::int64_t>(width) * height;
    if (count > INT_MAX / 4)
        return block;
    block->pixels = new (std::nothrow) unsigned int[static_cast<std::size_t>(count)];
    if (block->pixels) {
        block->width = width;
        block->height = height;
    }
    return block;
}

// Room left in the stream, used to refuse sizes that the data cannot fill.
std::int64_t bytesLeft(CPBinaryInputStream& stream) {
    CPFileBase* file = stream.file();
    if (!file)
        return 0;
    std::int64_t left = static_cast<std::int64_t>(file->size()) - file->tell();
    return left > 0 ? left : 0;
}

// Nesting depth of animation bitmaps being read on this thread.
thread_local int tNesting = 0;
} // namespace

// ---- CPBitmap

CPBitmap::CPBitmap() : _data(new CPPixelData) {}

CPBitmap::CPBitmap(const CPBitmap& other) : _data(other._data) {
    ++_data->refCount;
}

CPBitmap& CPBitmap::operator=(const CPBitmap& other) {
    share(other);
    return *this;
}

CPBitmap::~CPBitmap() {
    release();
}

// Leaves _data null, so each caller except the destructor must set a block right after it.
void CPBitmap::release() {
    if (--_data->refCount == 0) {
        delete[] _data->pixels;
        delete _data;
    }
    _data = nullptr;
}

const char* CPBitmap::className() const {
    return "CPBitmap";
}

CPBitmap* CPBitmap::clone() const {
    return new CPBitmap(*this);
}

bool CPBitmap::isKindOf(const char* name) const {
    return name && std::strcmp(name, "CPBitmap") == 0;
}

const CPAnimationBitmap* CPBitmap::asAnimationBitmap() const {
    return nullptr;
}

CPAnimationBitmap* CPBitmap::asAnimationBitmap() {
    return nullptr;
}

void CPBitmap::clear() {
    // Allocated before the release, so a throwing new leaves the bitmap with its old block.
    CPPixelData* empty = new CPPixelData;
    release();
    _data = empty;
}

void CPBitmap::share(const CPBitmap& other) {
    if (other._data == _data)
        return;
    CPPixelData* block = other._data;
    // Raised before the release, so the block cannot reach a count of zero during the switch.
    ++block->refCount;
    release();
    _data = block;
}

void CPBitmap::resize(int width, int height) {
    // Drops the old pixels before the new block is allocated, so both need not be in memory at
    // once. The new pixels are uninitialised.
    clear();
    CPPixelData* block = newBlock(width, height);
    release();
    _data = block;
}

// Gives this bitmap a block of its own before a write. If the copy cannot be allocated, the bitmap
// becomes empty and the other holders are unaffected.
void CPBitmap::detach() {
    if (_data->refCount <= 1)
        return;
    CPPixelData* copy = newBlock(_data->width, _data->height);
    if (copy->pixels)
        std::memcpy(copy->pixels, _data->pixels,
                    static_cast<std::size_t>(_data->width) * static_cast<std::size_t>(_data->height) * 4u);
    release();
    _data = copy;
}

// The pointer is good for writing until the bitmap is copied, shared or given another block; after
// a copy, writes through it would show in both. Null for an empty bitmap.
unsigned int* CPBitmap::writablePixels() {
    detach();
    return _data->pixels;
}

void CPBitmap::fill(unsigned int argb) {
    detach();
    // Taken after detach, which may have left an empty block; the count is then 0 and nothing is
    // written.
    std::size_t count = static_cast<std::size_t>(_data->width) * static_cast<std::size_t>(_data->height);
    unsigned int* p = _data->pixels;
    for (std::size_t i = 0; i < count; ++i)
        p[i] = argb;
}

void CPBitmap::setPixel(int x, int y, unsigned int argb) {
    CP_ASSERT(x >= 0 && x < width() && y >= 0 && y < height(), "x>=0 && x<width() && y>=0 && y<height()",
              "CPBitmap");
    detach();
    // Rows follow each other without padding: at width 10, pixel (3, 2) has index 23.
    _data->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_data->width) + static_cast<std::size_t>(x)] =
        argb;
}

unsigned int CPBitmap::pixel(int x, int y) const {
    CP_ASSERT(x >= 0 && x < width() && y >= 0 && y < height(), "x>=0 && x<width() && y>=0 && y<height()",
              "CPBitmap");
    return _data->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(_data->width) +
                         static_cast<std::size_t>(x)];
}

// The layout is width, height, then the pixel words row by row. False means the data was short,
// too large or memory ran out.
bool CPBitmap::read(CPBinaryInputStream& stream) {
    clear();
    unsigned int w = 0, h = 0;
    if (stream.readInts(&w, 1) != 1 || stream.readInts(&h, 1) != 1)
        return false;
    int width = static_cast<int>(w), height = static_cast<int>(h);
    // An empty bitmap is valid and has no pixel words. Sizes with the top bit set, such as
    // 0xFFFFFFFF, turn negative and land here too.
    if (width <= 0 || height <= 0)
        return true;
    // The pixel words must fit in INT_MAX bytes and be in the stream before anything is
    // allocated.
    std::int64_t count = static_cast<std::int64_t>(width) * height;
    // A 2 x 3 image needs 24 bytes left in the stream.
    if (count > INT_MAX / 4 || count * 4 > bytesLeft(stream))
        return false;
    CPPixelData* block = newBlock(width, height);
    release();
    _data = block;
    if (!block->pixels)
        return false;
    if (stream.readInts(block->pixels, static_cast<int>(count)) != count) {
        // Part of the pixels may be filled; the caller gets an empty bitmap instead.
        clear();
        return false;
    }
    return true;
}

bool CPBitmap::write(CPBinaryOutputStream& stream) const {
    stream.write(static_cast<unsigned int>(width()));
    stream.write(static_cast<unsigned int>(height()));
    std::int64_t count = static_cast<std::int64_t>(width()) * height();
    if (count == 0)
        return true;
    return stream.writeInts(pixels(), static_cast<int>(count)) == count;
}

// Puts the magic, a byte-order byte and the class name ahead of the data, in the order in which
// readBitmapBlock takes them.
bool CPBitmap::writeBlock(CPBinaryOutputStream& stream) const {
    if (stream.writeBytes(kMagic, 4) != 4)
        return false;
    stream.writeByteOrder();
    stream.writeCString(className());
    return write(stream);
}

bool CPBitmap::saveFile(const std::string& path) const {
    CPFileBinaryOutputStream stream(path);
    if (!stream.file() || !stream.file()->open())
        return false;
    bool ok = writeBlock(stream);
    // A file whose last bytes could not be written is not a saved file.
    return stream.file()->close() && ok;
}

// ---- CPAnimationBitmap

CPAnimationBitmap::CPAnimationBitmap() = default;

CPAnimationBitmap::CPAnimationBitmap(const CPAnimationBitmap& other) : CPBitmap(other), _current(other._current) {
    copyFrames(other);
}

CPAnimationBitmap& CPAnimationBitmap::operator=(const CPAnimationBitmap& other) {
    if (&other == this)
        return *this;
    _frames.clear();
    copyFrames(other);
    _current = other._current;
    share(other);
    return *this;
}

CPAnimationBitmap::~CPAnimationBitmap() {
    _frames.clear();
}

void CPAnimationBitmap::copyFrames(const CPAnimationBitmap& other) {
    // A frame's clone is a new object of the same class, but its pixels stay shared until one side
    // writes.
    for (const CPBitmap* frame : other._frames)
        _frames.push_back(frame->clone());
}

const char* CPAnimationBitmap::className() const {
    return "CPAnimationBitmap";
}

CPBitmap* CPAnimationBitmap::clone() const {
    return new CPAnimationBitmap(*this);
}

bool CPAnimationBitmap::isKindOf(const char* name) const {
    return name && (std::strcmp(name, "CPAnimationBitmap") == 0 || std::strcmp(name, "CPBitmap") == 0);
}

const CPAnimationBitmap* CPAnimationBitmap::asAnimationBitmap() const {
    return this;
}

CPAnimationBitmap* CPAnimationBitmap::asAnimationBitmap() {
    return this;
}

// _current survives, so a following read shows the frame with the same index.
void CPAnimationBitmap::clear() {
    CPBitmap::clear();
    _frames.clear();
}

void CPAnimationBitmap::showCurrent() {
    if (_current >= 0 && static_cast<std::size_t>(_current) < _frames.size())
        share(*_frames[static_cast<std::size_t>(_current)]);
    else
        CPBitmap::clear();
}

void CPAnimationBitmap::setCurrentFrame(int index) {
    // An index out of range is kept as well; it shows an empty bitmap until the list has such a
    // frame.
    _current = index;
    showCurrent();
}

bool CPAnimationBitmap::read(CPBinaryInputStream& stream) {
    clear();
    // A frame may itself be an animation, so the data controls how deep read() recurses; the limit
    // protects the stack.
    if (tNesting >= kMaxNesting)
        return false;
    struct Depth {
        // Tied to scope so that each return below restores the depth.
        Depth() { ++tNesting; }
        ~Depth() { --tNesting; }
    } depth;
    unsigned int count = 0;
    if (stream.readInts(&count, 1) != 1)
        return false;
    // Each frame takes bytes of the stream, so a damaged count ends at the first frame that
    // does not read.
    for (unsigned int i = 0; i < count; ++i) {
        std::string name;
        stream.readString(name);
        // Owns the frame until it has been read completely, so a failed one is freed on return.
        std::unique_ptr<CPBitmap> frame(bitmapClassFactory().create(name));
        if (!frame || !frame->read(stream)) {
            clear();
            return false;
        }
        _frames.push_back(frame.release());
    }
    showCurrent();
    return true;
}

bool CPAnimationBitmap::write(CPBinaryOutputStream& stream) const {
    // Stores the frames only. The shown pixels belong to one of them, and the current index is not
    // written.
    stream.write(static_cast<unsigned int>(_frames.size()));
    for (const CPBitmap* frame : _frames) {
        stream.writeCString(frame->className());
        if (!frame->write(stream))
            return false;
    }
    return true;
}

// ---- class factory and blocks

void CPBitmapClassFactory::registerClass(const char* className, CreateFunction create) {
    _entries.push_back(Entry{className ? className : "", create});
}

CPBitmap* CPBitmapClassFactory::create(const std::string& className) const {
    // The first match wins, so registering a name again does not replace the earlier entry.
    for (const Entry& e : _entries)
        if (e.className == className)
            return e.create ? e.create() : nullptr;
    // An unknown name gives null, which the readers treat as damaged data.
    return nullptr;
}

void initBitmapClassFactory(CPBitmapClassFactory& factory) {
    factory.registerClass("CPBitmap", []() -> CPBitmap* { return new CPBitmap; });
    factory.registerClass("CPAnimationBitmap", []() -> CPBitmap* { return new CPAnimationBitmap; });
}

CPBitmapClassFactory& bitmapClassFactory() {
    // Built on first use with the two standard classes in place; later calls return the same
    // object, so added classes stay registered.
    static CPBitmapClassFactory factory = [] {
        CPBitmapClassFactory f;
        initBitmapClassFactory(f);
        return f;
    }();
    return factory;
}

// The caller owns the result. Null means a wrong magic, an unknown class or data that did not
// read.
CPBitmap* readBitmapBlock(CPBinaryInputStream& stream) {
    char magic[4];
    unsigned char order = 0;
    // The byte-order byte is read before the magic is compared.
    int got = stream.readBytes(magic, 4);
    if (stream.readBytes(&order, 1) != 1 || got != 4 || std::memcmp(magic, kMagic, 4) != 0)
        return nullptr;
    // Must come before the name, because its length is already a word in the writer's byte order.
    stream.setSwapBytes(order == 1);
    std::string name;
    stream.readString(name);
    std::unique_ptr<CPBitmap> bitmap(bitmapClassFactory().create(name));
    if (!bitmap || !bitmap->read(stream))
        return nullptr;
    return bitmap.release();
}

CPBitmap* loadBitmapFile(const std::string& path) {
    CPFileBinaryInputStream stream(path);
    if (!stream.file() || !stream.file()->open())
        return nullptr;
    return readBitmapBlock(stream);
}
