// Reads PNG files back in tests: the chunks with their CRC-32 checked by zlib, the IDAT data
// joined and inflated.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Takes a PNG file apart far enough for tests to look at single pixels. The usual path is readFile
// for the bytes, readChunks for the header fields and the joined IDAT data, inflate for the raw
// rows and pngPixel for one colour. Problems on the way are recorded as GoogleTest expectations,
// which do not stop the caller, so a test still has to check sizes before it indexes the result.
inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The chunks of a PNG file, each checked against zlib's CRC-32; the IDAT data joined.
struct ReadPng {
    // Width and height stay 0 unless an IHDR of exactly 13 bytes was found.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> idat;
    // The chunk types in file order, with repeats kept.
    std::vector<std::string> chunks;
    // One mismatch turns this false for good. It is still true when no chunk was read at all.
    bool crcOk = true;
};

inline ReadPng readChunks(const std::vector<std::uint8_t>& file) {
    ReadPng out;
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(file.size() >= 8 && std::equal(signature, signature + 8, file.begin()));
    std::size_t at = 8;
    // 12 is the size of a chunk without data: length, type and CRC of four bytes each. The first
    // chunk starts at 8, after the signature; with IHDR's 13 data bytes its CRC lies at 29 and the
    // next chunk at 33.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = be32(file, at);
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4), file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* typeAndData = file.data() + at + 4;
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the 4 added bytes.
        const uLong crc = crc32(0L, typeAndData, static_cast<uInt>(length + 4));
        out.crcOk = out.crcOk && crc == be32(file, at + 8 + length);
        std::vector<std::uint8_t> data(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                       file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        if (type == "IHDR")
            out.header = data;
        // One zlib stream may be split over several IDAT chunks and can be unpacked only once they
        // are joined.
        if (type == "IDAT")
            out.idat.insert(out.idat.end(), data.begin(), data.end());
        out.chunks.push_back(type);
        at += 12 + length;
    }
    if (out.header.size() == 13) {
        out.width = be32(out.header, 0);
        out.height = be32(out.header, 4);
    }
    return out;
}

// The 16 spare bytes let a slightly too long stream unpack, so that the caller sees a size other
// than expected; a still longer one fails in uncompress. On success size is set to the true
// length, to which the buffer is cut.
inline std::vector<std::uint8_t> inflate(const std::vector<std::uint8_t>& z, std::size_t expected) {
    std::vector<std::uint8_t> raw(expected + 16);
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
    raw.resize(size);
    return raw;
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The RGB of pixel (x, y) of an 8-bit RGB image without filters (what PngWriter writes).
inline std::uint32_t pngPixel(const std::vector<std::uint8_t>& raw, std::uint32_t width, std::uint32_t x,
                              std::uint32_t y) {
    // The leading 1 is the row's filter byte. With width 60 a row takes 181 bytes, so pixel (10,
    // 1) starts at 181 + 1 + 30 = 212.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);
    const std::uint8_t* q = &raw[static_cast<std::size_t>(y) * rowBytes + 1 + 3 * static_cast<std::size_t>(x)];
    return std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2];
}

} // namespace
