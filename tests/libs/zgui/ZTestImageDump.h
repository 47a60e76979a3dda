#pragma once

#include "CPImage.h"

#include <cstdlib>
#include <fstream>
#include <string>

// Writes image as a binary PPM named name into the folder ONDEVAR_TEST_IMAGE_DIR names, to look
// at; nothing when the variable is not set.
inline void dumpTestImage(const CPImage& image, const char* name) {
    const char* dir = std::getenv("ONDEVAR_TEST_IMAGE_DIR");
    if (!dir)
        return;
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const unsigned p = image.pixel(x, y);
            const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
            out.write(rgb, 3);
        }
}
