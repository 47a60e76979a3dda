// Draws the module's built-in images from code and writes each as a bitmap block file
// NAME.ZIMG below the output folder (NAME may contain '/' for sub-folders).
//
// Usage: ondevar_image_generator OUTPUT_FOLDER STAMP_FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "CPBitmap.h"

namespace {
struct GeneratedImage {
    const char* name;
    int width;
    int height;
    void (*draw)(CPBitmap& bitmap);
};

// A neutral placeholder: a vertical grey ramp, opaque, with a one-pixel lighter frame.
void drawPlaceholder(CPBitmap& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            bool frame = x == 0 || y == 0 || x == b.width() - 1 || y == b.height() - 1;
            unsigned int v = frame ? 0xC0u : 0x30u + static_cast<unsigned int>(0x40 * y / b.height());
            b.setPixel(x, y, 0xFF000000u | v << 16 | v << 8 | v);
        }
}

const GeneratedImage kImages[] = {
    {"Placeholder", 16, 16, drawPlaceholder},
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ondevar_image_generator OUTPUT_FOLDER STAMP_FILE\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    std::error_code ec;
    fs::remove_all(folder, ec);
    for (const GeneratedImage& image : kImages) {
        fs::path file = folder / (std::string(image.name) + ".ZIMG");
        fs::create_directories(file.parent_path(), ec);
        CPBitmap bitmap;
        bitmap.resize(image.width, image.height);
        image.draw(bitmap);
        if (!bitmap.saveFile(file.string())) {
            std::cerr << "cannot write " << file << "\n";
            return 1;
        }
    }
    std::ofstream stamp(argv[2], std::ios::trunc);
    stamp << "images\n";
    return stamp.flush() ? 0 : 1;
}
