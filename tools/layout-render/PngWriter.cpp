/*
 * Builds a PNG in memory and writes it to a file in one go. encodePng turns the pixels into rows
 * of RGB bytes, storedZlib frames them as a zlib stream without compressing, and chunk wraps that
 * stream, the header and the end mark with a length and a CRC. The two checksums serve different
 * layers: pngCrc32 guards a chunk, pngAdler32 the unpacked bytes inside the zlib stream.
 */
#include "PngWriter.h"

#include <cstdio>

namespace {

// PNG and the zlib checksum want the highest byte first.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the CRC covers the type and the data; hence start is
    // taken after the length has been written.
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, pngCrc32(out.data() + start, out.size() - start));
}

// The zlib stream of raw: header, stored blocks of at most 65535 bytes, Adler-32.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t at = 0;
    // The loop runs at least once, so empty input still gets the final block that deflate
    // requires. With 70000 bytes it writes 65535 with flag 0, then 4465 with flag 1.
    do {
        const std::size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Unlike the rest of the file, deflate stores the length low byte first, followed by its
        // complement: 4465 (0x1171) becomes 71 11 8E EE.
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    put32(z, pngAdler32(raw.data(), raw.size()));
    return z;
}

} // namespace

// The table is built on the first call. Inverting the value on entry and on exit lets the result
// for one piece be passed as crc for the next, with the same outcome as one call over both.
std::uint32_t pngCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Empty input gives 1; the single byte 97 makes both sums 98, so the result is 0x00620062.
std::uint32_t pngAdler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header);
    std::vector<std::uint8_t> raw;
    // A row takes one filter byte and three bytes per pixel: 2 x 3 pixels need 3 * (1 + 6) = 21
    // bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    chunk(out, "IDAT", storedZlib(raw));
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    if (width < 1 || height < 1 || !pixels)
        return false;
    const std::vector<std::uint8_t> bytes = encodePng(pixels, width, height);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
