#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG file of 8-bit RGB from 0xAARRGGBB pixels (alpha dropped), compressed with stored
// deflate blocks: no compression, only the framing a PNG reader needs.
std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height);
bool writePng(const std::string& path, const std::uint32_t* pixels, int width, int height);

// The checksums of the format (also used by the tests against a reference).
std::uint32_t pngCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t pngAdler32(const std::uint8_t* data, std::size_t size);
