#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CPBitmap.h"
#include "CPFont.h"
#include "CPMemDC.h"
#include "CPUtf8.h"
#include "FontTestSupport.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "os/CPOSTypeface.h"

namespace {
// Runs the Pillow reference script with Debian's interpreter (where python3-pil installs, whatever
// python3 comes first on PATH); 0 on success, 77 when Pillow is missing.
int runReference(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     std::string(ONDEVAR_SOURCE_DIR) + "/tests/libs/crossplatform/render_reference.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int status = runProgram(argv);
    return status == 127 ? 77 : status;
}

CPFont pixelFont(int pixels, int flags = CPFont::kAntialiased) {
    CPFont font("Arial", pixels);
    font.setFlags(flags | CPFont::kPixelSize);
    return font;
}

// The file the font is matched to (what the reference must draw with).
std::string matchedFile(CPFont& font) {
    font.beginUse();
    const std::string file = font.handle() ? font.handle()->fileName() : std::string();
    font.endUse(96);
    return file;
}

void expectWhiteCoverage(const CPBitmap& bitmap, int& covered) {
    covered = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const unsigned int p = bitmap.pixel(x, y);
            if (p == 0)
                continue;
            ++covered;
            ASSERT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu) << x << "," << y;
            ASSERT_NE(p >> 24, 0u);
        }
    }
}
} // namespace

// "Hg" at point and pixel sizes: the image is the measured width by the device height, the
// baseline one pixel below the Windows ascent scaled by 72 / 96, glyphs white with coverage alpha.
TEST(MemDC, HgSizesTable) {
    if (!fonttest::haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    fonttest::SfntMetrics metrics;
    ASSERT_TRUE(fonttest::readSfntMetrics(fonttest::liberationSans(), metrics));
    struct Row {
        int size, flags;
    } rows[] = {{6, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {14, 0}, {16, 0}, {18, 0}, {24, 0},
                {36, 0}, {48, 0}, {72, 0}, {9, CPFont::kPixelSize}, {12, CPFont::kPixelSize},
                {16, CPFont::kPixelSize}, {30, CPFont::kPixelSize}, {100, CPFont::kPixelSize}};
    std::printf("size flags | height baseline width | covered\n");
    CPMemDC dc;
    for (const Row& row : rows) {
        CPFont font("Arial", row.size);
        font.setFlags(CPFont::kAntialiased | row.flags);
        SCOPED_TRACE("size " + std::to_string(row.size) + (row.flags ? " px" : " pt"));
        CPTextSize size;
        int baseline = 0;
        dc.textExtent("Hg", font, size, baseline);
        const int em = font.deviceHeight();
        EXPECT_EQ(size.height, em);
        EXPECT_EQ(baseline, metrics.scaled(metrics.winAscent, em) * 72 / 96 + 1);
        EXPECT_GT(size.width, em / 2);
        dc.renderText("Hg", font);
        EXPECT_EQ(dc.bitmap().width(), size.width);
        EXPECT_EQ(dc.bitmap().height(), size.height);
        int covered = 0;
        expectWhiteCoverage(dc.bitmap(), covered);
        EXPECT_GT(covered, 0);
        EXPECT_EQ(font.useCount(), 0);
        EXPECT_FALSE(font.hasHandle());
        std::printf("%4d %-5s | %6d %8d %5d | %7d\n", row.size, row.flags ? "px" : "pt", size.height, baseline,
                    size.width, covered);
    }
}

// Every pixel against Pillow's rendering of the same file with each character placed at our
// caret positions (grey-scale and monochrome, italic overhangs, descenders and accents that
// leave the image, kerned pairs, UTF-8).
TEST(MemDC, PixelsMatchTheReferenceRenderer) {
    if (!fonttest::haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    struct Row {
        const char* text;
        int pixels, flags;
    } rows[] = {
        {"Hg", 9, CPFont::kAntialiased},
        {"Hg", 12, CPFont::kAntialiased},
        {"Hg", 40, CPFont::kAntialiased},
        {"AVAWAY Ty", 24, CPFont::kAntialiased},
        {"Ondevar 1.0", 16, CPFont::kAntialiased},
        {"jfy", 40, CPFont::kAntialiased | CPFont::kItalic},
        {"\xc3\x85\xc3\x89g", 30, CPFont::kAntialiased},
        {"Hg", 20, 0},
        {"jfy", 30, CPFont::kItalic},
    };
    TestFolder folder;
    CPMemDC dc;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.pixels) + "px flags " + std::to_string(row.flags));
        CPFont font = pixelFont(row.pixels, row.flags);
        const std::string file = matchedFile(font);
        ASSERT_FALSE(file.empty());
        std::vector<int> positions;
        dc.characterPositions(positions, row.text, font);
        CPTextSize size;
        int baseline = 0;
        dc.textExtent(row.text, font, size, baseline);
        dc.renderText(row.text, font);
        const CPBitmap& bitmap = dc.bitmap();
        ASSERT_EQ(bitmap.width(), size.width);
        ASSERT_EQ(bitmap.height(), size.height);

        const std::u32string characters = cpUtf8Decode(row.text);
        std::vector<std::string> arguments = {"render", file, std::to_string(row.pixels),
                                              (row.flags & CPFont::kAntialiased) ? "0" : "1",
                                              std::to_string(size.width), std::to_string(size.height),
                                              std::to_string(baseline), folder.file("out.raw")};
        for (std::size_t i = 0; i < characters.size(); ++i)
            arguments.push_back(std::to_string(positions[i]) + ":" + std::to_string(characters[i]));
        const int status = runReference(arguments);
        if (status == 77)
            GTEST_SKIP() << "python3-pil is not installed";
        ASSERT_EQ(status, 0);
        const std::string reference = folder.read("out.raw");
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));

        int worst = 0, differing = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const int ours = static_cast<int>(bitmap.pixel(x, y) >> 24);
                const int theirs = static_cast<unsigned char>(reference[static_cast<std::size_t>(y * size.width + x)]);
                const int diff = std::abs(ours - theirs);
                worst = std::max(worst, diff);
                differing += diff > 2;
            }
        }
        // Where glyphs overlap the two add coverage differently; a glyph one pixel off would
        // differ by far more, at many pixels.
        EXPECT_LE(worst, 8);
        EXPECT_LE(differing * 200, size.width * size.height);
    }
}

// Caret positions: n + 1 increasing values from 0 per character (a UTF-8 sequence is one),
// ending at the measured width; single advances equal the reference's, and a kerned pair stands
// closer than its two advances while an unkerned one does not.
TEST(MemDC, CharacterPositions) {
    if (!fonttest::haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    CPMemDC dc;
    CPFont font;
    std::vector<int> positions;
    dc.characterPositions(positions, "", font);
    EXPECT_EQ(positions, std::vector<int>{0});
    dc.characterPositions(positions, "abc", font);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0], 0);
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_LT(positions[2], positions[3]);
    dc.characterPositions(positions, "d\xc3\xa9j\xe2\x82\xac", font);
    EXPECT_EQ(positions.size(), 5u);
    // A malformed byte is a character of its own.
    dc.characterPositions(positions, "a\xff" "b", font);
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_EQ(font.useCount(), 0);

    TestFolder folder;
    const std::string letters = "AVTHWaoy";
    for (int pixels : {9, 16, 33}) {
        SCOPED_TRACE(std::to_string(pixels) + " px");
        CPFont px = pixelFont(pixels);
        const std::string text = "AVATAR Wavy Type";
        dc.characterPositions(positions, text, px);
        CPTextSize size;
        int baseline = 0;
        dc.textExtent(text, px, size, baseline);
        EXPECT_EQ(positions.back(), size.width);

        std::vector<int> advance(128, 0);
        for (char c : letters) {
            dc.characterPositions(positions, std::string(1, c), px);
            advance[static_cast<unsigned char>(c)] = positions.back();
            const int status =
                runReference({"lengths", matchedFile(px), std::to_string(pixels), folder.file("len.txt"), std::string(1, c)});
            if (status == 77)
                GTEST_SKIP() << "python3-pil is not installed";
            ASSERT_EQ(status, 0);
            std::ifstream in(folder.file("len.txt"));
            std::vector<int> reference{std::istream_iterator<int>(in), std::istream_iterator<int>()};
            EXPECT_EQ(positions, reference) << c;
        }
        dc.characterPositions(positions, "AV", px);
        if (pixels >= 16) { // below, the pair's kerning rounds to 0 pixels
            EXPECT_LT(positions[2], advance['A'] + advance['V']);
        }
        EXPECT_EQ(positions[1], positions[2] - advance['V']);
        dc.characterPositions(positions, "HH", px);
        EXPECT_EQ(positions, (std::vector<int>{0, advance['H'], 2 * advance['H']}));
    }
}

TEST(MemDC, EmptyTextRendersNothing) {
    CPMemDC dc;
    CPFont font;
    dc.renderText("Hg", font);
    CPTextSize size;
    int baseline = 0;
    dc.textExtent("", font, size, baseline);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 9);
    dc.renderText("", font);
    EXPECT_TRUE(dc.bitmap().isEmpty());
    CPFont zero("Arial", 0);
    dc.renderText("Hg", zero);
    EXPECT_TRUE(dc.bitmap().isEmpty());
    EXPECT_EQ(font.useCount(), 0);
    EXPECT_FALSE(font.hasHandle());
}

// The largest font over a long text stays within the render cap and draws nothing rather than
// asking for gigabytes.
TEST(MemDC, HugeTextsAreBounded) {
    CPMemDC dc;
    CPFont font("Arial", 1 << 30);
    EXPECT_EQ(font.deviceHeight(), CPFont::kMaxPixelHeight);
    const std::string text(200000, 'W');
    CPTextSize size;
    int baseline = 0;
    dc.textExtent(text, font, size, baseline);
    EXPECT_GT(size.width, 0);
    dc.renderText(text, font);
    EXPECT_TRUE(dc.bitmap().isEmpty());
}
