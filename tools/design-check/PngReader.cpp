/*
 * Reads an 8-bit RGB or RGBA PNG into 0xRRGGBB pixels. The chunk walk picks up the header and
 * joins the image data, zlib inflates it in one call, the row filters are undone in place, and the
 * rows are packed with alpha dropped. The caller's image is set only after every check has passed.
 */
#include "PngReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Keeps the inflated buffer bounded: RGBA at full size needs (4 * 8192 + 1) * 8192 bytes, about
// 256 MiB.
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::size_t kMaxFileBytes = 256u << 20;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    // Ties must resolve in the order a, b, c, as the PNG standard demands. With a 10, b 20 and c
    // 12, p is 18 and b is nearest, so 20 is returned.
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters in place; false for an unknown filter type.
bool unfilter(std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::size_t height, std::size_t bpp) {
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = &raw[y * (rowBytes + 1)];
        const std::uint8_t* above = y > 0 ? &raw[(y - 1) * (rowBytes + 1) + 1] : nullptr;
        const std::uint8_t type = row[0];
        std::uint8_t* d = row + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // a, b and c must be restored bytes, not filtered ones, so rows run top to bottom and
            // bytes left to right. Neighbours outside the image count as 0.
            const int a = i >= bpp ? d[i - bpp] : 0;
            const int b = above ? above[i] : 0;
            const int c = above && i >= bpp ? above[i - bpp] : 0;
            int add = 0;
            switch (type) {
            case 0: add = 0; break;
            case 1: add = a; break;
            case 2: add = b; break;
            case 3: add = (a + b) / 2; break;
            case 4: add = paeth(a, b, c); break;
            default: return false;
            }
            // Wraps modulo 256 as the filters require: 250 + 10 gives 4.
            d[i] = static_cast<std::uint8_t>(d[i] + add);
        }
    }
    return true;
}

} // namespace

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() > kMaxFileBytes || file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        error = path + ": not a PNG file";
        return false;
    }
    std::uint32_t width = 0, height = 0;
    std::uint8_t depth = 0, colour = 0, interlace = 0;
    std::vector<std::uint8_t> idat;
    std::size_t at = 8;
    bool header = false;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = be32(&file[at]);
        // The loop condition keeps the subtraction from going below zero, and comparing this way
        // avoids an overflow in at + length.
        if (length > file.size() - at - 12) {
            error = path + ": a chunk runs past the end";
            return false;
        }
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR" && length == 13) {
            width = be32(data);
            height = be32(data + 4);
            depth = data[8];
            colour = data[9];
            interlace = data[12];
            header = true;
        } else if (type == "IDAT") {
            // The compressed stream may be cut anywhere between IDAT chunks, so it is joined
            // before inflating.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        // The 12 bytes are length, type and CRC; an IHDR of 13 takes 25, so the next chunk starts
        // at 33.
        at += 12 + length;
    }
    if (!header || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || depth != 8 ||
        (colour != 2 && colour != 6) || interlace != 0) {
        error = path + ": only 8-bit RGB or RGBA images without interlace up to 8192 x 8192 are read";
        return false;
    }
    const std::size_t bpp = colour == 6 ? 4 : 3;
    const std::size_t rowBytes = bpp * width;
    std::vector<std::uint8_t> raw((rowBytes + 1) * height);
    // size goes in as the room available and comes back as the bytes produced. A stream that
    // yields too few bytes can still inflate without an error, so the size must be compared as
    // well.
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || size != raw.size() ||
        !unfilter(raw, rowBytes, height, bpp)) {
        error = path + ": the image data does not read";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &raw[y * (rowBytes + 1) + 1];
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * bpp;
            image.pixels[y * width + x] = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
    }
    return true;
}
