// Draws the module's built-in images from code and writes each as a bitmap block file
// NAME.ZIMG below the output folder (NAME may contain '/' for sub-folders).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "CPBitmap.h"
#include "ImageCatalog.h"
#include "PngWriter.h"

namespace {

const char kUsage[] =
    "Usage: ondevar_image_generator OUTPUT_FOLDER STAMP_FILE\n"
    "       ondevar_image_generator --list\n"
    "       ondevar_image_generator --png FOLDER\n"
    "\n"
    "Draws the editor's images and writes each as NAME.ZIMG into OUTPUT_FOLDER (emptied\n"
    "first), then writes STAMP_FILE.\n"
    "\n"
    "  --list        prints one line per image: name, width, height, frames, the nine-part\n"
    "                cuts left,top,right,bottom (- for a plain image) and its use, tab-separated\n"
    "  --png FOLDER  writes every image as NAME.png over the panel colour (film strips as a\n"
    "                row of frames), sheet.png (all images at 3x), small.png (the small ones\n"
    "                at 8x) and knobs.png (the knobs' layers put together at 2x), for a look\n"
    "  --help        this text\n";

constexpr unsigned int kBackground = 0xFF23272Du;
constexpr int kSheetScale = 3;

// Gives the list's cuts column. Cuts of 4, 0, 4, 0 become "4,0,4,0", and four zeros become "-", so
// the tab-separated column is not left blank.
std::string cutsText(const imagegen::Cuts& c) {
    if (!c.ninePart())
        return "-";
    return std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right) + "," +
           std::to_string(c.bottom);
}

// The flush at the end pushes buffered text out, so a failed write to standard output still turns
// into exit code 1.
int listImages() {
    for (const imagegen::ImageEntry& entry : imagegen::imageCatalog())
        std::cout << entry.name << '\t' << entry.width << '\t' << entry.height << '\t' << entry.frames << '\t'
                  << cutsText(entry.cuts) << '\t' << entry.use << '\n';
    return std::cout.flush() ? 0 : 1;
}

// The stamp comes last, after every image has been saved. The first image that fails ends the run
// with 1, which leaves the stamp file untouched and the images written so far in place.
int writeImages(const std::filesystem::path& folder, const std::string& stampFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Everything below the folder goes, whatever put it there, so an image dropped from the
    // catalogue leaves no old file behind. A folder that does not exist yet is no error here.
    fs::remove_all(folder, ec);
    for (const imagegen::ImageEntry& entry : imagegen::imageCatalog()) {
        const fs::path file = folder / (entry.name + ".ZIMG");
        // A name such as "a/b" gives the file folder/a/b.ZIMG, so the parent is made for each
        // image and not just once for the output folder.
        fs::create_directories(file.parent_path(), ec);
        if (!imagegen::renderImage(entry)->saveFile(file.string())) {
            std::cerr << "cannot write " << file << "\n";
            return 1;
        }
    }
    std::ofstream stamp(stampFile, std::ios::trunc);
    stamp << "images\n";
    return stamp.flush() ? 0 : 1;
}

// An opaque RGB picture for looking at the images: straight-alpha pixels blended over a colour.
class Picture {
public:
    // The background needs 0xFF in its top byte to keep the picture opaque from the start; place()
    // writes that byte itself for the pixels it touches.
    Picture(int width, int height, unsigned int background)
        : _width(width), _height(height), _pixels(static_cast<std::size_t>(width) * height, background) {}

    // Enlarges by repeating pixels: at scale 3, target columns 0 to 2 all read source column 0.
    // Each call blends over what is already there, so the order of calls is the stacking order.
    void place(const CPBitmap& bitmap, int left, int top, int scale) {
        for (int y = 0; y < bitmap.height() * scale; ++y)
            for (int x = 0; x < bitmap.width() * scale; ++x) {
                const int tx = left + x, ty = top + y;
                // Clips pixel by pixel, so an image may hang over any edge, negative positions
                // included.
                if (tx < 0 || ty < 0 || tx >= _width || ty >= _height)
                    continue;
                unsigned int& d = _pixels[static_cast<std::size_t>(ty) * _width + tx];
                const unsigned int s = bitmap.pixel(x / scale, y / scale);
                const unsigned int a = s >> 24;
                unsigned int out = 0xFF000000u;
                // Blends the three colour bytes and leaves the top one at 0xFF. A source byte of
                // 255 at alpha 128 over 35 gives (255 x 128 + 35 x 127) / 255 = 145. Alpha 0 keeps
                // the old byte exactly and alpha 255 replaces it.
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((s >> shift) & 0xFFu) * a + ((d >> shift) & 0xFFu) * (255 - a)) / 255) << shift;
                d = out;
            }
    }
    bool write(const std::string& path) const { return writePng(path, _pixels.data(), _width, _height); }

private:
    int _width;
    int _height;
    std::vector<std::uint32_t> _pixels;
};

// The frames a look shows of a film strip.
std::vector<int> shownFrames(const imagegen::ImageEntry& entry) {
    if (entry.frames <= 1)
        return {0};
    // A strip of 65 frames has last = 64 and shows 0, 8, 16, 32, 48 and 64. The list has six
    // entries for a short strip too, with repeats: two frames give 0, 0, 0, 0, 0, 1.
    const int last = entry.frames - 1;
    return {0, last / 8, last / 4, last / 2, 3 * last / 4, last};
}

// A plain bitmap ignores the frame number; for a strip it must be below the frame count. The
// result refers to the bitmap or one of its frames, so the bitmap has to outlive it.
const CPBitmap& frameOf(const CPBitmap& bitmap, int frame) {
    const CPAnimationBitmap* strip = bitmap.asAnimationBitmap();
    return strip ? *strip->frames()[static_cast<std::size_t>(frame)] : bitmap;
}

// A catalogue entry with its rendered bitmap, which the cell owns. The entry is only pointed to,
// as the catalogue's table outlives the cells.
struct Cell {
    const imagegen::ImageEntry* entry;
    std::unique_ptr<CPBitmap> bitmap;
};

// The knobs put together as a knob's layers stack them (track, ring, shadow, body, hover) at 2x,
// at values 0, 1/4, 1/2, 3/4 and 1, to compare with the design's kit.
bool writeKnobPreview(const std::vector<Cell>& cells, const std::filesystem::path& file) {
    // Looks a layer up by its full catalogue name; null means no such image, and the drawing loop
    // then skips that layer.
    const auto find = [&](const std::string& name) -> const CPBitmap* {
        for (const Cell& c : cells)
            if (c.entry->name == name)
                return c.bitmap.get();
        return nullptr;
    };
    struct Kind {
        const char* size;
        const char* track;
        const char* ring;
        const char* hover; // the layer shown on hover, or null
    };
    const Kind kinds[] = {{"64", "Track", "RingLevel", nullptr},
                          {"64", "TrackBipolar", "RingBipolar", nullptr},
                          {"64", "TrackPan", "RingBipolar", nullptr},
                          {"64", "Track", "RingLevel", "RingLevelHover"},
                          {"64", "TrackBipolar", "RingBipolar", "RingBipolarHover"},
                          {"56", "TrackBipolar", "RingBipolar", "Hover"}};
    // The pitch is 64 x 2 + 16 = 144, so five columns and six rows make a picture of 736 x 880
    // with a 16 pixel margin.
    constexpr int kScale = 2, kPitch = 64 * kScale + 16;
    Picture picture(5 * kPitch + 16, static_cast<int>(std::size(kinds)) * kPitch + 16, kBackground);
    for (std::size_t row = 0; row < std::size(kinds); ++row) {
        const std::string p = std::string("Knob") + kinds[row].size;
        // Listed from bottom to top, because each layer is blended over the ones before it. The
        // first row stacks Knob64Track, Knob64RingLevel, Knob64Shadow and Knob64Body.
        const CPBitmap* layers[] = {find(p + kinds[row].track), find(p + kinds[row].ring), find(p + "Shadow"),
                                    find(p + "Body"),
                                    kinds[row].hover ? find(p + kinds[row].hover) : nullptr};
        for (int col = 0; col < 5; ++col) {
            // With 65 frames the columns take frames 0, 16, 32, 48 and 64, which are the angles
            // -135, -67.5, 0, 67.5 and 135 degrees.
            const int frame = col * (imagegen::kKnobFrames - 1) / 4;
            for (const CPBitmap* layer : layers)
                if (layer)
                    picture.place(frameOf(*layer, layer->asAnimationBitmap() ? frame : 0), 16 + col * kPitch,
                                  16 + static_cast<int>(row) * kPitch, kScale);
        }
    }
    return picture.write(file.string());
}

// The cells the filter takes at the scale, in rows wrapped at a fixed width.
bool writeSheet(const std::vector<Cell>& cells, const std::function<bool(const imagegen::ImageEntry&)>& take,
                int scale, const std::filesystem::path& file) {
    constexpr int kSheetWidth = 1800, kGap = 12;
    int x = kGap, y = kGap, rowHeight = 0;
    struct Placement {
        const Cell* cell;
        int frame, x, y;
    };
    // Positions are collected first and drawn afterwards, because the sheet's height is known only
    // once the last row has been filled.
    std::vector<Placement> placements;
    for (const Cell& cell : cells) {
        if (!take(*cell.entry))
            continue;
        for (int frame : shownFrames(*cell.entry)) {
            const int w = cell.entry->width * scale, h = cell.entry->height * scale;
            // At scale 3 an image 100 wide takes 312 with its gap, so five fit and the sixth, at x
            // = 1572, wraps. The test x > kGap keeps an image wider than the sheet from wrapping
            // out of an empty row; its right side is clipped.
            if (x + w + kGap > kSheetWidth && x > kGap) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            placements.push_back({&cell, frame, x, y});
            x += w + kGap;
            rowHeight = std::max(rowHeight, h);
        }
    }
    Picture sheet(kSheetWidth, y + rowHeight + kGap, kBackground);
    for (const Placement& p : placements)
        sheet.place(frameOf(*p.cell->bitmap, p.frame), p.x, p.y, scale);
    return sheet.write(file.string());
}

// Renders each image once and uses the cells for the single files, both sheets and the knob
// preview. Unlike writeImages, it does not empty the folder first.
int writePngs(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<Cell> cells;
    for (const imagegen::ImageEntry& entry : imagegen::imageCatalog())
        cells.push_back({&entry, imagegen::renderImage(entry)});

    for (const Cell& cell : cells) {
        const std::vector<int> frames = shownFrames(*cell.entry);
        Picture picture(cell.entry->width * static_cast<int>(frames.size()), cell.entry->height, kBackground);
        for (std::size_t i = 0; i < frames.size(); ++i)
            picture.place(frameOf(*cell.bitmap, frames[i]), static_cast<int>(i) * cell.entry->width, 0, 1);
        const std::filesystem::path file = folder / (cell.entry->name + ".png");
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!picture.write(file.string())) {
            std::cerr << "cannot write " << file << "\n";
            return 1;
        }
    }

    // All images at 3x; the small ones again at 8x.
    const auto all = [](const imagegen::ImageEntry&) { return true; };
    const auto small = [](const imagegen::ImageEntry& entry) { return entry.width <= 32 && entry.height <= 32; };
    // The first sheet that fails stops the rest, since || does not evaluate what follows a true
    // operand.
    if (!writeSheet(cells, all, kSheetScale, folder / "sheet.png") ||
        !writeSheet(cells, small, 8, folder / "small.png") ||
        !writeKnobPreview(cells, folder / "knobs.png")) {
        std::cerr << "cannot write the sheets into " << folder << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return listImages();
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0)
        return writePngs(argv[2]);
    // The check for a leading '-' keeps a mistyped option such as "--pgn" from being taken as the
    // output folder, which writeImages would empty.
    if (argc == 3 && argv[1][0] != '-')
        return writeImages(argv[1], argv[2]);
    std::cerr << kUsage;
    return 2;
}
