// design-check: the PNG reader on files made with zlib (every row filter, with and without
// alpha, and the kinds it refuses), the figures and sheets on small images, and the tool's files.
#include "DesignSheet.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "TestFolder.h"
#include "os/CPOSProcess.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Appends v with the highest byte first, the byte order PNG uses: 0x01020304 becomes 01 02 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends one PNG chunk: length, type, data, CRC. The length counts the data alone, while the CRC
// covers type and data, which is why those two are gathered in body first. An empty chunk such as
// IEND still gets a CRC.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<std::uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
}

// The Paeth predictor: whichever of left, above and upper left is nearest to a + b - c. With a =
// 10, b = 20, c = 12 the estimate is 18 and b wins. Ties go to a, then b; an encoder and a decoder
// have to agree on that order.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of 0xRRGGBB pixels (alpha 0x80 when withAlpha), row y filtered with filter (y % 5), as
// a reference encoder would: the filters applied forward to the raw bytes, then zlib.
std::vector<std::uint8_t> filteredPng(const std::vector<std::uint32_t>& pixels, int width, int height, bool withAlpha,
                                      int depth = 8, int interlace = 0) {
    // Distance in bytes to the same channel of the pixel on the left, which the filters predict
    // from.
    const std::size_t bpp = withAlpha ? 4 : 3;
    // Keeps the unfiltered bytes of all rows, because the predictions use the original neighbours
    // and not filtered ones.
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            rows[static_cast<std::size_t>(y)].insert(rows[static_cast<std::size_t>(y)].end(),
                                                     {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
            if (withAlpha)
                rows[static_cast<std::size_t>(y)].push_back(0x80);
        }
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Five rows are needed to reach all the filter types; a 4 by 4 image stops at type 3.
        const int filter = y % 5;
        raw.push_back(static_cast<std::uint8_t>(filter));
        const std::vector<std::uint8_t>& row = rows[static_cast<std::size_t>(y)];
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Neighbours left of or above the image count as 0, as the PNG format lays down.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = y > 0 ? rows[static_cast<std::size_t>(y - 1)][i] : 0;
            const int c = y > 0 && i >= bpp ? rows[static_cast<std::size_t>(y - 1)][i - bpp] : 0;
            // The average is formed in int, so the sum does not wrap at 256: 200 and 100 give 150.
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            // The difference is kept modulo 256, so 5 - 10 is stored as 251 and a reader gets 5
            // back by adding with wraparound.
            raw.push_back(static_cast<std::uint8_t>(row[i] - predicted));
        }
    }
    std::vector<std::uint8_t> z(compressBound(static_cast<uLong>(raw.size())));
    // In and out: the capacity before compress, the number of bytes written after it. The buffer
    // is then cut to that size.
    uLongf zSize = static_cast<uLongf>(z.size());
    EXPECT_EQ(compress(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    z.resize(zSize);
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    // Depth, colour type (6 with alpha, 2 without), compression, filter method, interlace. The
    // depth and interlace arguments change just these header bytes; the pixel data stays 8-bit and
    // not interlaced, so such files serve for testing refusal.
    header.insert(header.end(), {std::uint8_t(depth), std::uint8_t(withAlpha ? 6 : 2), 0, 0, std::uint8_t(interlace)});
    chunk(file, "IHDR", header);
    // Two IDAT chunks: the reader joins them.
    const std::size_t half = z.size() / 2;
    // The cut falls in the middle of the zlib stream, so neither part can be inflated in full by
    // itself.
    chunk(file, "IDAT", std::vector<std::uint8_t>(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(half)));
    chunk(file, "IDAT", std::vector<std::uint8_t>(z.begin() + static_cast<std::ptrdiff_t>(half), z.end()));
    chunk(file, "IEND", {});
    return file;
}

// A fixed seed and wrapping unsigned arithmetic give the same pixels on each run. The shift leaves
// 24 bits, so a value is a plain 0xRRGGBB and can be compared directly with what the reader
// returns.
std::vector<std::uint32_t> noise(int count) {
    std::vector<std::uint32_t> pixels;
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        pixels.push_back(state >> 8);
    }
    return pixels;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream is closed at the end of the statement, so the file can be read back at
    // once.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

RgbImage image(int width, int height, std::uint32_t colour) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width * height), colour);
    return out;
}

TEST(PngReader, ReadsEveryRowFilterWithAndWithoutAlphaAndWhatPngWriterWrites) {
    TestFolder folder;
    // Eleven rows take the filters through two full rounds, and uneven sides would expose a mix-up
    // of width and height.
    const int w = 17, h = 11;
    const std::vector<std::uint32_t> pixels = noise(w * h);
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        writeBytes(folder.file("f.png"), filteredPng(pixels, w, h, alpha));
        RgbImage got;
        std::string error;
        ASSERT_TRUE(readPng(folder.file("f.png"), got, error)) << error;
        EXPECT_EQ(got.width, w);
        EXPECT_EQ(got.height, h);
        // The same expected pixels with and without alpha: the 0x80 bytes have to be dropped, not
        // blended in.
        EXPECT_EQ(got.pixels, pixels);
    }
    std::vector<std::uint32_t> argb;
    // The writer is given opaque pixels; the reader's result is compared without the alpha byte.
    for (std::uint32_t p : pixels)
        argb.push_back(0xFF000000u | p);
    ASSERT_TRUE(writePng(folder.file("w.png"), argb.data(), w, h));
    RgbImage got;
    std::string error;
    ASSERT_TRUE(readPng(folder.file("w.png"), got, error)) << error;
    EXPECT_EQ(got.pixels, pixels);
}

TEST(PngReader, RefusesWhatItDoesNotReadWithAMessage) {
    TestFolder folder;
    const std::vector<std::uint32_t> pixels = noise(16);
    std::vector<std::uint8_t> truncated = filteredPng(pixels, 4, 4, false);
    // IEND takes 12 bytes, so cutting 20 also removes the CRC and the last 4 data bytes of the
    // second IDAT chunk.
    truncated.resize(truncated.size() - 20);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The too wide case has height 0, so filteredPng never indexes its 16 pixels and the width
    // appears just in the header.
    const Case cases[] = {
        {"16-bit", filteredPng(pixels, 4, 4, false, 16)},
        {"interlaced", filteredPng(pixels, 4, 4, false, 8, 1)},
        {"too wide", filteredPng(pixels, 9000, 0, false)},
        {"cut short", truncated},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder.file("x.png"), c.bytes);
        RgbImage got;
        std::string error;
        EXPECT_FALSE(readPng(folder.file("x.png"), got, error));
        // rfind with position 0 matches at the start alone, so the message has to begin with the
        // path of the file.
        EXPECT_EQ(error.rfind(folder.file("x.png"), 0), 0u) << error;
    }
    RgbImage got;
    std::string error;
    EXPECT_FALSE(readPng(folder.file("missing.png"), got, error));
}

// One pixel in four changes, so the share is either 0 or 25 %. A change of 25 in one channel gives
// a mean of 100 * 25 / 3060, about 0.82 %. The case with 16 in all three channels stays at share 0
// although the changes add up to 48: the threshold applies to a channel, not to the sum.
TEST(DesignSheet, FiguresCountChannelDifferencesAndPixelsBeyondTheThreshold) {
    struct Case {
        const char* what;
        std::uint32_t other;
        double mean;
        double share;
    };
    // Four pixels, one of them changed: mean over 12 channel values of full scale.
    const Case cases[] = {
        {"same", 0x102030, 0, 0},
        {"24 in one channel is within the threshold", 0x102030 + 24, 100.0 * 24 / (12 * 255), 0},
        {"25 is beyond it", 0x102030 + 25, 100.0 * 25 / (12 * 255), 25},
        {"every channel", 0x102030 + 0x101010, 100.0 * 48 / (12 * 255), 0},
        {"black against white", 0xFFFFFF, 100.0 * (0xEF + 0xDF + 0xCF) / (12 * 255), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RgbImage a = image(2, 2, 0x102030);
        RgbImage b = a;
        b.pixels[3] = c.other;
        const DesignFigures f = compareImages(a, b);
        EXPECT_NEAR(f.meanDifference, c.mean, 1e-9);
        EXPECT_NEAR(f.differingShare, c.share, 1e-9);
    }
    // A render of another size: what the images do not share counts as differing wholly.
    const DesignFigures f = compareImages(image(2, 2, 0), image(4, 2, 0));
    // Half of the 4 by 2 area is shared and equal; the other 4 of 8 pixels exist in one image and
    // count in full, which makes both figures 50 %.
    EXPECT_NEAR(f.meanDifference, 50.0, 1e-9);
    EXPECT_NEAR(f.differingShare, 50.0, 1e-9);
}

TEST(DesignSheet, SheetPutsRenderLeftAndMockupRightAndTheMapMarksDifferences) {
    RgbImage render = image(3, 2, 0x303030);
    const RgbImage mockup = image(3, 2, 0x606060);
    // Makes the first pixel equal to the mockup, so sheet and map have one matching pixel next to
    // differing ones.
    render.pixels[0] = 0x606060;
    const RgbImage sheet = sideBySide(render, mockup);
    // Both images side by side with 8 pixels of ground left, between and right; the height has 8
    // above and below.
    ASSERT_EQ(sheet.width, 3 + 3 + 3 * 8);
    ASSERT_EQ(sheet.height, 2 + 2 * 8);
    const auto at = [&](int x, int y) { return sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)]; };
    EXPECT_EQ(at(8, 8), 0x606060u);
    EXPECT_EQ(at(9, 8), 0x303030u);
    // The mockup starts at x = 8 + 3 + 8 = 19, which is the 3 + 16 here.
    EXPECT_EQ(at(3 + 16, 9), 0x606060u);
    EXPECT_EQ(at(0, 0), at(sheet.width - 1, sheet.height - 1)) << "the ground";
    const RgbImage map = differenceMap(render, mockup);
    // 0x60 is 96, and a third of it is 32, or 0x20, in each channel.
    EXPECT_EQ(map.pixels[0], 0x202020u) << "alike: the render at a third";
    EXPECT_EQ(map.pixels[1] & 0x00FFFFu, 0u) << "differing: red";
    EXPECT_GT(map.pixels[1] >> 16, 96u);
}

TEST(DesignCheckTool, WritesTheSheetsTheMapsAndTheFigures) {
    TestFolder folder;
    std::filesystem::create_directories(folder.file("render"));
    std::filesystem::create_directories(folder.file("mockup"));
    std::filesystem::create_directories(folder.file("out"));
    std::vector<std::uint32_t> grey(4, 0xFF101010u);
    ASSERT_TRUE(writePng(folder.file("render/page.png"), grey.data(), 2, 2));
    // The buffer is reused after the render has been written, so the two images differ in the
    // first pixel alone.
    grey[0] = 0xFFFFFFFFu;
    ASSERT_TRUE(writePng(folder.file("mockup/page.png"), grey.data(), 2, 2));
    const CPOSProcessResult r =
        cposRunProgram({DESIGN_CHECK_TOOL, folder.file("out"), folder.file("render"), folder.file("mockup"), "page"}, nullptr);
    ASSERT_EQ(r.exitCode, 0);
    const std::string figures = folder.read("out/figures.txt");
    EXPECT_NE(figures.find("page"), std::string::npos) << figures;
    // One of four pixels goes from 0x10 to 0xFF, 239 in three channels: 3 * 239 / (12 * 255) is
    // 23.4 %. The share of differing pixels is 1 in 4, the 25.0 % below.
    EXPECT_NE(figures.find("23.4 %"), std::string::npos) << figures;
    EXPECT_NE(figures.find("25.0 %"), std::string::npos) << figures;
    EXPECT_NE(r.output.find("25.0 %"), std::string::npos) << "printed too";
    for (const char* file : {"out/page.png", "out/page-diff.png"}) {
        RgbImage got;
        std::string error;
        EXPECT_TRUE(readPng(folder.file(file), got, error)) << error;
    }
    // The exit codes are told apart: 1 when the images of a named page cannot be found, 2 when the
    // arguments are missing.
    EXPECT_EQ(cposRunProgram({DESIGN_CHECK_TOOL, folder.file("out"), folder.file("render"), folder.file("mockup"), "none"}, nullptr)
                  .exitCode,
              1)
        << "a page without its images";
    EXPECT_EQ(cposRunProgram({DESIGN_CHECK_TOOL}, nullptr).exitCode, 2);
}

} // namespace
