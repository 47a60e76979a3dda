/*
 * Checks the way from a font description to an OS font: how CPFont turns size, weight and face
 * name into a CPLogFont, and how long it holds on to the OS font. CPFont counts its uses, so each
 * beginUse needs a matching endUse. The later tests open CPOSTypeface directly from a request and
 * compare file, metrics and layout. They skip themselves where the Liberation fonts are not
 * installed, since the expected files and numbers hold only for those.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CPFont.h"
#include "FontTestSupport.h"
#include "os/CPOSTypeface.h"

using fonttest::haveLiberation;
using fonttest::liberationSans;

TEST(Font, DefaultsAndLogFont) {
    CPFont font;
    EXPECT_EQ(font.face(), "Arial");
    EXPECT_EQ(font.size(), 12);
    EXPECT_EQ(font.flags(), CPFont::kAntialiased);
    EXPECT_EQ(font.weight(), 40);
    EXPECT_EQ(font.stretch(), 100);
    EXPECT_FALSE(font.hasHandle());
    EXPECT_EQ(font.useCount(), 0);
    // A negative height follows the Windows LOGFONT convention: it asks for the character height,
    // not the cell height. The weight grows tenfold on the way, from 40 to the usual 400.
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
    // Fractions are cut off, not rounded: 10 points give 7.5 and become 7, 13 give 9.75 and become
    // 9, and 1 gives 0.75 and ends at 0. The INT_MAX and INT_MIN rows require scaling that does
    // not overflow before the clamp.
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
    // Ten times 100 just reaches the upper limit of 1000; INT_MAX must end at the same limit
    // without overflowing in the multiplication.
    font.setWeight(100);
    EXPECT_EQ(font.logFont().weight, 1000);
    font.setWeight(INT_MAX);
    EXPECT_EQ(font.logFont().weight, 1000);
    // The limit is 31 bytes, matching the 32-character name field of a Windows LOGFONT with its
    // terminator.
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
    // Recorded rather than required, so the test holds whether or not a font could be opened. What
    // counts is that the first endUse changes nothing while one use remains.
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
    // Ends the use begun before the copy was made; the copy has none of its own to end.
    font.endUse(96);
}

// "Arial" is matched to the metric-compatible Liberation Sans; the ascent is Windows' one,
// computed here from the file's own tables.
TEST(Font, ArialIsLiberationSansWithWindowsAscent) {
    if (!haveLiberation())
        GTEST_SKIP() << "fonts-liberation is not installed";
    fonttest::SfntMetrics metrics;
    ASSERT_TRUE(fonttest::readSfntMetrics(liberationSans(), metrics));
    // Scaling to whole pixels can round differently at each size, so agreement at a single one
    // could be chance.
    for (int em : {6, 9, 12, 16, 23, 48, 100}) {
        CPOSFontRequest request;
        request.family = "Arial";
        request.pixelHeight = em;
        std::unique_ptr<CPOSTypeface> face = CPOSTypeface::open(request);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->familyName(), "Liberation Sans");
        EXPECT_EQ(face->fileName(), liberationSans());
        EXPECT_EQ(face->ascent(), metrics.scaled(metrics.winAscent, em)) << "em " << em;
        EXPECT_EQ(face->descent(), metrics.scaled(metrics.winDescent, em)) << "em " << em;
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
    // Only the absence of a bold file is checked, because a family with this literal name falls
    // back to whatever the system's font rules choose.
    EXPECT_EQ(parsed->fileName().find("Bold"), std::string::npos);
    request.family = "Arial";
    request.weight = 700;
    std::unique_ptr<CPOSTypeface> bold = CPOSTypeface::open(request);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->fileName(), "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf");
    // The request is reused, so the weight must go back to normal; left at 700 it would ask for a
    // bold italic.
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
    // Layout returns one position more than there are characters: entry 0 is 0, and entry i is
    // where the text ends after i characters. Three characters give 4 entries, empty text just the
    // 0.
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
