#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>

#include "CPFont.h"
#include "os/CPOSTypeface.h"

namespace {
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The Windows metrics of a TrueType file, read from its own tables (head: unitsPerEm; OS/2:
// usWinAscent, usWinDescent).
struct SfntMetrics {
    int unitsPerEm = 0, winAscent = 0, winDescent = 0;
};

bool readSfntMetrics(const std::string& path, SfntMetrics& out) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) {
        return at + 2 <= data.size() ? (static_cast<unsigned char>(data[at]) << 8) | static_cast<unsigned char>(data[at + 1])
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

bool haveLiberation() {
    return std::ifstream(kLiberationSans).good();
}
} // namespace

TEST(Font, DefaultsAndLogFont) {
    CPFont font;
    EXPECT_EQ(font.face(), "Arial");
    EXPECT_EQ(font.size(), 12);
    EXPECT_EQ(font.flags(), CPFont::kAntialiased);
    EXPECT_EQ(font.weight(), 40);
    EXPECT_EQ(font.stretch(), 100);
    EXPECT_FALSE(font.hasHandle());
    EXPECT_EQ(font.useCount(), 0);
    const CPLogFont lf = font.logFont();
    EXPECT_EQ(lf.height, -9);
    EXPECT_EQ(lf.width, 0);
    EXPECT_EQ(lf.weight, 400);
    EXPECT_FALSE(lf.italic);
    EXPECT_EQ(lf.quality, CPFont::kQualityAntialiased);
    EXPECT_EQ(lf.face, "Arial");
    EXPECT_EQ(font.dpi(), 96);
}

// Heights at 96 dpi: a point size is scaled by 72 / dpi (12 gives 9 pixels), a pixel size is
// taken as it stands; sizes outside 0..1024 pixels are clamped before a font is made.
TEST(Font, HeightTable) {
    struct Row {
        int size, flags, logHeight, deviceHeight;
    } rows[] = {
        {12, CPFont::kAntialiased, -9, 9},
        {12, CPFont::kAntialiased | CPFont::kPixelSize, -12, 12},
        {8, CPFont::kAntialiased, -6, 6},
        {10, CPFont::kAntialiased, -7, 7},
        {13, 0, -9, 9},
        {24, CPFont::kItalic, -18, 18},
        {1, 0, 0, 0},
        {0, CPFont::kPixelSize, 0, 0},
        {-20, CPFont::kPixelSize, 0, 0},
        {5000, CPFont::kPixelSize, -1024, 1024},
        {INT_MAX, 0, -1024, 1024},
        {INT_MIN, 0, 0, 0},
    };
    for (const Row& row : rows) {
        CPFont font("Arial", row.size);
        font.setFlags(row.flags);
        SCOPED_TRACE("size " + std::to_string(row.size) + " flags " + std::to_string(row.flags));
        EXPECT_EQ(font.deviceHeight(), row.deviceHeight);
        const CPLogFont lf = font.logFont();
        EXPECT_EQ(lf.height, row.logHeight);
        EXPECT_EQ(lf.italic, (row.flags & CPFont::kItalic) != 0);
        EXPECT_EQ(lf.quality, (row.flags & CPFont::kAntialiased) ? 5 : 3);
    }
}

TEST(Font, WeightAndFaceLimits) {
    CPFont font;
    font.setWeight(100);
    EXPECT_EQ(font.logFont().weight, 1000);
    font.setWeight(INT_MAX);
    EXPECT_EQ(font.logFont().weight, 1000);
    font.setFace(std::string(40, 'x'));
    EXPECT_EQ(font.logFont().face, std::string(31, 'x'));
    // A cut never splits a character: 30 bytes, then a 2-byte sequence that does not fit.
    font.setFace(std::string(30, 'a') + "\xc3\xa9" + "b");
    EXPECT_EQ(font.logFont().face, std::string(30, 'a'));
}

TEST(Font, OSFontLivesOnlyWhileInUse) {
    CPFont font;
    const int dpi = font.beginUse();
    EXPECT_EQ(dpi, 96);
    EXPECT_EQ(font.useCount(), 1);
    EXPECT_EQ(font.beginUse(dpi), 96);
    EXPECT_EQ(font.useCount(), 2);
    const bool found = font.hasHandle();
    font.endUse(dpi);
    EXPECT_EQ(font.useCount(), 1);
    EXPECT_EQ(font.hasHandle(), found);
    font.endUse(dpi);
    EXPECT_EQ(font.useCount(), 0);
    EXPECT_FALSE(font.hasHandle());
    // A copy takes the description, not the OS font.
    font.beginUse();
    CPFont copy(font);
    EXPECT_FALSE(copy.hasHandle());
    EXPECT_EQ(copy.useCount(), 0);
    EXPECT_EQ(copy.face(), "Arial");
    font.endUse(96);
}

// "Arial" is matched to the metric-compatible Liberation Sans; the ascent is Windows' one,
// computed here from the file's own tables.
TEST(Font, ArialIsLiberationSansWithWindowsAscent) {
    if (!haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    SfntMetrics metrics;
    ASSERT_TRUE(readSfntMetrics(kLiberationSans, metrics));
    for (int em : {6, 9, 12, 16, 23, 48, 100}) {
        CPOSFontRequest request;
        request.family = "Arial";
        request.pixelHeight = em;
        std::unique_ptr<CPOSTypeface> face = CPOSTypeface::open(request);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->familyName(), "Liberation Sans");
        EXPECT_EQ(face->fileName(), kLiberationSans);
        const double scale = static_cast<double>(em) / metrics.unitsPerEm;
        EXPECT_EQ(face->ascent(), static_cast<int>(metrics.winAscent * scale + 0.5)) << "em " << em;
        EXPECT_EQ(face->descent(), static_cast<int>(metrics.winDescent * scale + 0.5)) << "em " << em;
    }
}

TEST(Font, FamilyIsNeverParsedAndWeightsMatch) {
    if (!haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    CPOSFontRequest request;
    request.pixelHeight = 12;
    // As a parsed fontconfig name this would ask for the bold face of "Arial".
    request.family = "Arial:bold";
    std::unique_ptr<CPOSTypeface> parsed = CPOSTypeface::open(request);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->fileName().find("Bold"), std::string::npos);
    request.family = "Arial";
    request.weight = 700;
    std::unique_ptr<CPOSTypeface> bold = CPOSTypeface::open(request);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->fileName(), "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf");
    request.weight = 400;
    request.italic = true;
    std::unique_ptr<CPOSTypeface> italic = CPOSTypeface::open(request);
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->fileName(), "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf");
}

TEST(Font, LayoutIsMonotonicAndKerned) {
    if (!haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    CPOSFontRequest request;
    request.family = "Arial";
    request.pixelHeight = 40;
    std::unique_ptr<CPOSTypeface> face = CPOSTypeface::open(request);
    ASSERT_NE(face, nullptr);
    std::vector<int> positions;
    face->layout(U"", positions);
    EXPECT_EQ(positions, std::vector<int>{0});
    face->layout(U"AVA", positions);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0], 0);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_LT(positions[2], positions[3]);
    // "AV" stands closer than the two advances: the pair is kerned.
    std::vector<int> a, v;
    face->layout(U"A", a);
    face->layout(U"V", v);
    EXPECT_LT(positions[2], a[1] + v[1]);
}
