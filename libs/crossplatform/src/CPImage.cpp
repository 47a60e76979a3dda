/*
 * Draws on, blurs and tints images, and shares them by name through a counted cache. Each CPImage
 * owns one CPBitmap; new pixels, whether loaded, copied or blurred, are built first and then
 * swapped in by replaceBitmap, so a failed load keeps the old ones. The cache holds its own copy
 * of an image under its name, and acquire and release must be paired, because the last release
 * deletes that copy.
 */
#include "CPImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CPBinaryInputStream.h"

// ---- CPImage

CPImage::CPImage() : _bitmap(new CPBitmap) {}

CPImage::CPImage(int width, int height, unsigned int argb) : _bitmap(new CPBitmap) {
    _bitmap->resize(width, height);
    _bitmap->fill(argb);
}

CPImage::CPImage(const std::string& path) : _path(path), _bitmap(new CPBitmap) {
    // If loading fails the empty bitmap made above stays, so _bitmap is not null.
    replaceBitmap(loadBitmapFile(path));
}

CPImage::CPImage(const CPImage& other) : _name(other._name), _path(other._path), _bitmap(other._bitmap->clone()) {}

CPImage& CPImage::operator=(const CPImage& other) {
    if (&other == this)
        return *this;
    replaceBitmap(other._bitmap->clone());
    _name = other._name;
    _path = other._path;
    return *this;
}

CPImage::~CPImage() {
    delete _bitmap;
}

// Takes ownership of the bitmap. Null means that loading failed: the current bitmap is kept and
// the result is false.
bool CPImage::replaceBitmap(CPBitmap* bitmap) {
    if (!bitmap)
        return false;
    delete _bitmap;
    _bitmap = bitmap;
    return true;
}

void CPImage::setBitmap(const CPBitmap& bitmap) {
    // Cloned before the old bitmap goes: the given one may be this image's own.
    replaceBitmap(bitmap.clone());
}

bool CPImage::load(CPBinaryInputStream& stream) {
    return replaceBitmap(readBitmapBlock(stream));
}

bool CPImage::loadFile(const std::string& path) {
    // The path is recorded even when the load fails and the old pixels remain.
    _path = path;
    return replaceBitmap(loadBitmapFile(path));
}

void CPImage::fillRect(const CPRect& rect, unsigned int argb) {
    // Clips to the image, with right and bottom exclusive: left -5 and right 3 fill columns 0 to
    // 2. Without the clipping the pointer arithmetic below would leave the pixel buffer.
    int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    int right = std::min(rect.right, width()), bottom = std::min(rect.bottom, height());
    if (left >= right || top >= bottom)
        return;
    unsigned int* p = _bitmap->writablePixels();
    std::size_t stride = static_cast<std::size_t>(width());
    for (int y = top; y < bottom; ++y)
        std::fill(p + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left),
                  p + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(right), argb);
}

void CPImage::tint(unsigned int rgb, const float& factor) {
    std::size_t count = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
    if (count == 0)
        return;
    unsigned int* p = _bitmap->writablePixels();
    // Every pixel takes this colour and only its alpha survives, scaled: alpha 128 with factor 0.5
    // becomes 64, and 200 with 1.5 is capped at 255.
    unsigned int colour = rgb & 0xFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        // A negative or non-finite product gives alpha 0; a large one 255.
        float scaled = static_cast<float>(p[i] >> 24) * factor;
        unsigned int alpha = !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<unsigned int>(scaled);
        p[i] = (alpha << 24) | colour;
    }
}

void CPImage::blurFrom(const CPImage& source, int radius, int channelMask) {
    if (radius < 0)
        return;
    // Shares the source's pixels, so that the source may be this image.
    const CPBitmap src(*source._bitmap);
    const int w = src.width(), h = src.height();
    // The radius is limited before it is doubled: a window never exceeds the source.
    const int limited = std::min(radius, std::max(w, h));
    // The result grows by the window size in each direction. A 10 by 6 source with radius 2 has
    // windows of 4, r = 2 and a result of 14 by 10; with radius 5 the vertical window stops at 6.
    const int wX = std::min(2 * limited, w), wY = std::min(2 * limited, h);
    const int r = wX / 2;
    // A window of 0 would otherwise divide by zero below.
    const int dX = wX ? wX : 1, dY = wY ? wY : 1;
    // Computed in 64 bits, because the product can exceed an int before the size check sees it.
    const std::int64_t outW = static_cast<std::int64_t>(w) + wX, outH = static_cast<std::int64_t>(h) + wY;

    CPBitmap out;
    // A result with too many pixels is not attempted; this image becomes empty instead.
    if (outW * outH > INT_MAX / 4) {
        setBitmap(out);
        return;
    }
    out.resize(static_cast<int>(outW), static_cast<int>(outH));
    out.fill(0);
    const int W2 = out.width(), H2 = out.height();
    if (W2 == 0 || H2 == 0) {
        setBitmap(out);
        return;
    }
    unsigned int* o = out.writablePixels();
    const unsigned int* s = src.pixels();
    const std::size_t outCount = static_cast<std::size_t>(W2) * static_cast<std::size_t>(H2);

    // A channel outside the mask sets the whole pixel to 0x000000FF and so discards the channels
    // before it: only the mask's channels above the last unmasked one reach the result.
    int lastUnmasked = -1;
    // With mask 13 bit 1 is clear, so lastUnmasked is 1 and only channels 2 and 3 are blurred, on
    // top of 0x000000FF. With mask 15 it stays -1 and all four are.
    for (int k = 0; k < 4; ++k)
        if (!(channelMask & (1 << k)))
            lastUnmasked = k;
    if (lastUnmasked >= 0)
        std::fill(o, o + outCount, 0x000000FFu);

    // One channel at a time through its own intermediate, so that no sum spills into the
    // neighbouring channel.
    std::vector<std::uint64_t> t(outCount);
    for (int k = lastUnmasked + 1; k < 4; ++k) {
        if (!(channelMask & (1 << k)))
            continue;
        const int shift = 8 * k;
        std::fill(t.begin(), t.end(), 0);
        // Vertical: rows y - wY + 1 .. y of source column c into column c + r, divided by dX.
        for (int c = 0; c < w; ++c) {
            // A running sum: each step adds one row and drops one, so the cost does not grow with
            // the radius.
            std::uint64_t sum = 0;
            for (int y = 0; y < H2; ++y) {
                if (y < h)
                    sum += (s[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] >> shift) & 0xFFu;
                // From row h on nothing is added and the window drains, which produces the fade
                // below the source. Only values added earlier are subtracted, so the unsigned sum
                // cannot wrap.
                int leaving = y - wY;
                if (leaving >= 0 && leaving < h)
                    sum -= (s[static_cast<std::size_t>(leaving) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] >> shift) & 0xFFu;
                // Only columns r to r + w - 1 are written; the margins on both sides stay 0 and
                // let the horizontal pass fade out.
                t[static_cast<std::size_t>(y) * static_cast<std::size_t>(W2) + static_cast<std::size_t>(c + r)] =
                    sum / static_cast<std::uint64_t>(dX);
            }
        }
        // Horizontal: columns x - r + 1 .. x + r of the intermediate, divided by dY.
        for (int y = 0; y < H2; ++y) {
            const std::uint64_t* row = &t[static_cast<std::size_t>(y) * static_cast<std::size_t>(W2)];
            unsigned int* orow = o + static_cast<std::size_t>(y) * static_cast<std::size_t>(W2);
            std::uint64_t sum = 0;
            // Loads the window for x = 0 except its last column, which the loop adds as the
            // entering one. With r = 2 this takes columns 0 and 1, and x = 0 then adds column 2.
            for (int x = -r + 1; x <= r - 1; ++x)
                if (x >= 0 && x < W2)
                    sum += row[x];
            for (int x = 0; x < W2; ++x) {
                // With r = 0 the window holds no columns, so nothing may enter or leave.
                if (r > 0) {
                    int entering = x + r;
                    if (entering < W2)
                        sum += row[entering];
                }
                // Both divisions together divide by the window's area, so the value is at most 255
                // and the addition cannot carry into the next channel. For a full window of 4 by 4
                // at 255, each pass computes 1020 / 4 = 255.
                orow[x] += static_cast<unsigned int>(sum / static_cast<std::uint64_t>(dY)) << shift;
                if (r > 0) {
                    int leaving = x - r + 1;
                    if (leaving >= 0)
                        sum -= row[leaving];
                }
            }
        }
    }
    setBitmap(out);
}

void CPImage::shadowTo(CPImage& target, int radius, const float& factor) const {
    // All channels are blurred, but tint then replaces the colours with black, so only the blurred
    // alpha shape remains, scaled by factor.
    target.blurFrom(*this, radius, 15);
    target.tint(0, factor);
}

CPImage* CPImage::acquireCached(const std::string& name) {
    // The name alone selects the cache entry: if it is taken, the image cached there is returned,
    // whatever this one shows. The result belongs to the cache and must be released.
    _name = name;
    return CPImageCache::acquire(*this);
}

void CPImage::makeUniqueNameAndPath(std::string& name) {
    // An image already cached under this name keeps it; otherwise the name is changed until it is
    // free. A path that is already set is kept as well.
    if (CPImageCache::find(name) != this)
        CPImageCache::makeUniqueName(name);
    if (!_path.empty())
        return;
    std::string candidate = name + ".png";
    // Tries "logo.png", then "logo_1.png" and so on, until no cached image has that path.
    for (int n = 1; CPImageCache::findByPath(candidate); ++n)
        candidate = name + "_" + std::to_string(n) + ".png";
    _path = candidate;
}

// ---- CPImageCache

CPImageCache::CPImageCache() {
    for (const char* name : {"#Cursor", "#SolidRect"}) {
        // The count of 1 is the cache's own reference, so paired acquire and release calls cannot
        // delete these images. They are entered directly, because acquire would call instance()
        // while the cache is still being constructed.
        CPImage* image = new CPImage(20, 20, 0xFFFFFFFFu);
        image->setName(name);
        _entries[name] = Entry{1, image};
    }
}

CPImageCache::~CPImageCache() {
    // The built-in images and whatever was never handed back.
    for (auto& entry : _entries)
        delete entry.second.image;
}

CPImageCache& CPImageCache::instance() {
    static CPImageCache cache;
    return cache;
}

namespace {
// The cache is built when the module loads (not at its first use), so that it outlives the
// process-wide objects built after it that hold images.
[[maybe_unused]] const bool kImageCacheBuilt = CPImageCache::find("#Cursor") != nullptr;
} // namespace

// Lends the image without counting a reference, so the pointer is good only while someone else
// holds one.
CPImage* CPImageCache::find(const std::string& name) {
    if (name.empty())
        return nullptr;
    auto& entries = instance()._entries;
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second.image;
}

CPImage* CPImageCache::findByPath(const std::string& path) {
    for (auto& entry : instance()._entries)
        if (entry.second.image && entry.second.image->path() == path)
            return entry.second.image;
    return nullptr;
}

CPImage* CPImageCache::acquire(const CPImage& image) {
    auto& entries = instance()._entries;
    auto it = entries.find(image.name());
    if (it != entries.end()) {
        ++it->second.refCount;
        return it->second.image;
    }
    // The cache stores a copy, so later changes to the caller's image do not reach it.
    CPImage* copy = new CPImage(image);
    entries[image.name()] = Entry{1, copy};
    return copy;
}

CPImage* CPImageCache::release(CPImage* image) {
    if (!image)
        return nullptr;
    auto& entries = instance()._entries;
    // Looked up by the image's present name, which must therefore not change between acquire and
    // release.
    auto it = entries.find(image->name());
    if (it == entries.end())
        return nullptr;
    if (--it->second.refCount <= 0) {
        // Fetched before erase, which invalidates the iterator. After the delete the caller's
        // pointer is dangling; the null result can be assigned over it.
        CPImage* cached = it->second.image;
        entries.erase(it);
        delete cached;
    }
    return nullptr;
}

// Turns "logo" into "logo_1", or "logo_2" if that is taken too; an empty name starts from "image".
// The name is not reserved, so a second call before the image is cached gives the same one.
void CPImageCache::makeUniqueName(std::string& name) {
    const std::string base = name.empty() ? std::string("image") : name;
    auto taken = [](const std::string& candidate) { return find(candidate) != nullptr; };
    std::string candidate = base;
    for (int n = 1; taken(candidate); ++n)
        candidate = base + "_" + std::to_string(n);
    name = candidate;
}

int CPImageCache::referenceCount(const std::string& name) {
    auto& entries = instance()._entries;
    auto it = entries.find(name);
    return it == entries.end() ? 0 : it->second.refCount;
}
