/*
 * Compares a render with its mockup pixel by pixel, as two figures, as a side-by-side sheet and as
 * a map of the differences. Pixels are 0xRRGGBB values stored row by row, and both the share of
 * differing pixels and the map judge a pixel by its largest channel difference against the same
 * threshold. The figures cover the larger width and height of the two images, while the map covers
 * only the render's area.
 */
#include "DesignSheet.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kGap = 8;
constexpr std::uint32_t kGround = 0x0B0C0E;

int channel(std::uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// The largest and the summed channel difference of two pixels.
void difference(std::uint32_t a, std::uint32_t b, int& largest, int& sum) {
    // For 0x102030 against 0x112010 the channels differ by 1, 0 and 32, so largest is 32 and sum
    // is 33.
    largest = 0;
    sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = std::abs(channel(a, shift) - channel(b, shift));
        largest = std::max(largest, d);
        sum += d;
    }
}

std::uint32_t at(const RgbImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
}

void blit(RgbImage& target, const RgbImage& source, int left, int top) {
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            target.pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(target.width) +
                          static_cast<std::size_t>(left + x)] = at(source, x, y);
}

} // namespace

DesignFigures compareImages(const RgbImage& render, const RgbImage& mockup) {
    DesignFigures figures;
    const int width = std::max(render.width, mockup.width);
    const int height = std::max(render.height, mockup.height);
    // Taken as double before the multiplication, so large sizes do not overflow int. Zero pixels
    // return early, which avoids a division by zero.
    const double pixels = static_cast<double>(width) * height;
    if (pixels == 0)
        return figures;
    double sum = 0;
    double differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Example: a 2 x 1 render over a 1 x 1 mockup of the same colour has one pixel
            // outside, which gives 50 % for both figures.
            if (x >= render.width || y >= render.height || x >= mockup.width || y >= mockup.height) {
                sum += 3 * 255;
                ++differing;
                continue;
            }
            int largest = 0;
            int total = 0;
            difference(at(render, x, y), at(mockup, x, y), largest, total);
            sum += total;
            differing += largest > kDifferenceThreshold ? 1 : 0;
        }
    }
    figures.meanDifference = 100.0 * sum / (3 * 255 * pixels);
    figures.differingShare = 100.0 * differing / pixels;
    return figures;
}

RgbImage sideBySide(const RgbImage& render, const RgbImage& mockup) {
    RgbImage sheet;
    // Three gaps: left edge, middle and right edge. Two images 800 wide give 1624.
    sheet.width = render.width + mockup.width + 3 * kGap;
    sheet.height = std::max(render.height, mockup.height) + 2 * kGap;
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height), kGround);
    blit(sheet, render, kGap, kGap);
    blit(sheet, mockup, render.width + 2 * kGap, kGap);
    return sheet;
}

RgbImage differenceMap(const RgbImage& render, const RgbImage& mockup) {
    RgbImage map = render;
    for (int y = 0; y < render.height; ++y) {
        for (int x = 0; x < render.width; ++x) {
            std::uint32_t& p = map.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(render.width) +
                                          static_cast<std::size_t>(x)];
            // A pixel beyond the mockup keeps this 255 and comes out in full red.
            int largest = 255;
            int total = 0;
            if (x < mockup.width && y < mockup.height)
                difference(p, at(mockup, x, y), largest, total);
            if (largest > kDifferenceThreshold) {
                // The smallest marked difference, 25, gives red 121; from 159 on it stays at 255.
                p = static_cast<std::uint32_t>(std::min(255, 96 + largest)) << 16;
            } else {
                p = static_cast<std::uint32_t>(channel(p, 16) / 3) << 16 | static_cast<std::uint32_t>(channel(p, 8) / 3) << 8 |
                    static_cast<std::uint32_t>(channel(p, 0) / 3);
            }
        }
    }
    return map;
}
