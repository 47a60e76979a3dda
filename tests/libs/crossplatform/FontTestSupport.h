// Facts about the pinned test font, read from the font file itself.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace fonttest {

inline const char* liberationSans() {
    return "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

inline bool haveLiberation() {
    return std::ifstream(liberationSans()).good();
}

// The Windows metrics of a TrueType file from its tables (head: unitsPerEm; OS/2: usWinAscent,
// usWinDescent).
struct SfntMetrics {
    int unitsPerEm = 0, winAscent = 0, winDescent = 0;
    // round(value x em / unitsPerEm)
    int scaled(int value, int em) const { return static_cast<int>(static_cast<double>(value) * em / unitsPerEm + 0.5); }
};

inline bool readSfntMetrics(const std::string& path, SfntMetrics& out) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) {
        return at + 2 <= data.size()
                   ? (static_cast<unsigned char>(data[at]) << 8) | static_cast<unsigned char>(data[at + 1])
                   : 0;
    };
    auto u32 = [&](std::size_t at) { return (static_cast<std::uint32_t>(u16(at)) << 16) | u16(at + 2); };
    const int tables = u16(4);
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
        const std::string tag = data.substr(record, 4);
        const std::size_t offset = u32(record + 8);
        if (tag == "head")
            out.unitsPerEm = u16(offset + 18);
        if (tag == "OS/2") {
            out.winAscent = u16(offset + 74);
            out.winDescent = u16(offset + 76);
        }
    }
    return out.unitsPerEm > 0 && out.winAscent > 0;
}

} // namespace fonttest
