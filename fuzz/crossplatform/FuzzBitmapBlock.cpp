// Reads arbitrary bytes as one bitmap block. A block that reads is written again and must read
// back to the same class, sizes and pixels.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPBitmap.h"

namespace {
bool samePixels(const CPBitmap& a, const CPBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    std::size_t bytes = static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()) * 4u;
    return bytes == 0 || std::memcmp(a.pixels(), b.pixels(), bytes) == 0;
}

bool same(const CPBitmap& a, const CPBitmap& b) {
    if (std::strcmp(a.className(), b.className()) != 0 || !samePixels(a, b))
        return false;
    const CPAnimationBitmap* aa = a.asAnimationBitmap();
    const CPAnimationBitmap* ab = b.asAnimationBitmap();
    if (!aa || !ab)
        return !aa && !ab;
    if (aa->frames().size() != ab->frames().size())
        return false;
    for (std::size_t i = 0; i < aa->frames().size(); ++i)
        if (!same(*aa->frames()[i], *ab->frames()[i]))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > INT_MAX)
        return 0;
    CPMemBinaryInputStream in(data, static_cast<int>(size));
    std::unique_ptr<CPBitmap> bitmap(readBitmapBlock(in));
    if (!bitmap)
        return 0;
    CPMemBinaryOutputStream out;
    if (!bitmap->writeBlock(out))
        std::abort();
    CPMemBinaryInputStream back(out.memFile()->data(), out.memFile()->size());
    std::unique_ptr<CPBitmap> again(readBitmapBlock(back));
    if (!again || !same(*bitmap, *again))
        std::abort();
    // Copy-on-write: a clone that is written leaves the original as it was.
    std::unique_ptr<CPBitmap> copy(bitmap->clone());
    copy->fill(0x12345678u);
    if (!same(*again, *bitmap))
        std::abort();
    return 0;
}
