#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image as 0xRRGGBB pixels, row by row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads an 8-bit RGB or RGBA PNG without interlace (alpha is dropped); false with a message for
// any other kind, a broken file, or one larger than 8192 x 8192.
bool readPng(const std::string& path, RgbImage& image, std::string& error);
