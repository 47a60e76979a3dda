/*
 * Fills small images with each fill style and compares single pixels, and checks the key text in
 * which a style states its settings. Styles are set up from XML through read, unless they keep
 * their defaults or are turned with setRotation. The tests share no state, as each builds its own
 * styles and images. The expected words are 0xAARRGGBB with truncated components, so a change in
 * rounding shows as a difference of one step.
 */
#include "CPImage.h"
#include "XMLElement.h"
#include "ZFSColor.h"
#include "ZFSColorCycle.h"
#include "ZFSGradient.h"
#include "ZGUITestNodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text is taken together with its length, so the result does not depend on a terminating zero
// in the buffer.
std::string keyOf(const ZFillStyle& style) {
    ZImageKeyBuffer key;
    style.appendKey(key);
    return std::string(key.text, static_cast<std::size_t>(key.length));
}

template <class S> void read(S& style, const std::string& element) {
    withElement(element, [&](XML::Element& e) { style.readObject(e); });
}

TEST(ZFillStyle, PlainStyleChangesNothing) {
    CPImage image(3, 2, 0x80402010u);
    ZFillStyle plain;
    plain.fill(&image);
    EXPECT_EQ(image.pixel(2, 1), 0x80402010u);
    EXPECT_EQ(keyOf(plain), "ZFillStyle:65536,65536");
}

struct ColourRow {
    const char* name;
    const char* element;
    uint32_t source;
    uint32_t expected;
};

TEST(ZFSColor, PixelRules) {
    // With the default intensities a component c on white comes out as c x 255 / 256, cut off: 182
    // gives 181 (0xB5) and 112 gives 111 (0x6F). Alpha follows the same rule, 255 giving 254
    // (0xFE).
    const ColourRow rows[] = {
        {"colour on white", "<ZFSColor R=\"182\" G=\"112\" B=\"0\"/>", 0xFFFFFFFFu, 0xFEB56F00u},
        {"half intensity black", "<ZFSColor SourceIntensity=\"0.5\"/>", 0xFFFFFFFFu, 0x7E000000u},
        {"dest 0 lifts black", "<ZFSColor R=\"200\" G=\"100\" B=\"50\" DestIntensity=\"0\"/>", 0xFF000000u,
         0xFEC76331u},
        {"transparent stays transparent", "<ZFSColor R=\"255\" G=\"255\" B=\"255\"/>", 0x00FFFFFFu, 0x00FEFEFEu},
        {"grey source", "<ZFSColor R=\"255\" A=\"128\"/>", 0xFF808080u, 0x7F7F0000u},
        {"components clamp to 255", "<ZFSColor R=\"300\" G=\"-5\" B=\"0x1FF\" A=\"999\"/>", 0xFFFFFFFFu,
         0xFEFE00FEu},
        {"negative intensity clamps to 0", "<ZFSColor R=\"255\" SourceIntensity=\"-2\"/>", 0xFFFFFFFFu, 0u},
        {"huge intensity clamps to 255", "<ZFSColor R=\"255\" G=\"1\" SourceIntensity=\"1e30\"/>", 0xFFFFFFFFu,
         0xFFFFFF00u},
    };
    for (const ColourRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh style for each row, so an attribute that a row leaves out comes from the
        // defaults and not from the row before.
        ZFSColor style;
        read(style, row.element);
        CPImage image(2, 1, row.source);
        style.fill(&image);
        EXPECT_EQ(image.pixel(0, 0), row.expected) << std::hex << image.pixel(0, 0);
    }
}

TEST(ZFSColor, KeysAndWriting) {
    ZFSColor black;
    read(black, "<ZFSColor/>");
    EXPECT_EQ(black.colour(), 0xFF000000u);
    // 65536 is 1.0 in 16.16 fixed point, and 4278190080 is 0xFF000000 in decimal. An intensity of
    // 0.5 gives 32768 below.
    EXPECT_EQ(keyOf(black), "ZFSColor:65536,65536:4278190080");
    ZFSColor other;
    read(other, "<ZFSColor R=\"1\" SourceIntensity=\"0.5\"/>");
    EXPECT_EQ(keyOf(other), "ZFSColor:32768,65536:4278255616");
    CPImage empty;
    other.fill(&empty);
    EXPECT_TRUE(empty.bitmap()->isEmpty());
}

TEST(ZFSGradient, NodesAreReadInOrder) {
    ZFSGradient g;
    read(g, "<ZFSGradient><Node Position=\"0\" R=\"1\"/><Node Position=\"0.5\" G=\"2\"/>"
            "<Node Position=\"0.25\" B=\"3\"/><Node Position=\"0.5\" B=\"9\"/><Node Position=\"1.5\"/>"
            "<Node Position=\"nan\" R=\"7\"/><Node Position=\"1\" A=\"0\"/></ZFSGradient>");
    // Seven nodes go in and four remain. At position 0 the later node replaces the first, at 0.5
    // the first one stays and the later B=9 is dropped, and no node is kept beyond 1.
    ASSERT_EQ(g.nodes().size(), 4u);
    EXPECT_EQ(g.nodes()[0].colour, 0xFF070000u) << "a NaN position reads as 0";
    EXPECT_EQ(g.nodes()[1].position, 0.25f);
    EXPECT_EQ(g.nodes()[1].colour, 0xFF000003u);
    EXPECT_EQ(g.nodes()[2].colour, 0xFF000200u);
    EXPECT_EQ(g.nodes()[3].colour, 0x00000000u);
    EXPECT_EQ(keyOf(g), "ZFSGradient:65536,65536:0 (0,4278648832) (0.25,4278190083) (0.5,4278190592) (1,0)");
}

TEST(ZFSGradient, RowsFollowTheRotation) {
    ZFSGradient g;
    read(g, "<ZFSGradient Rotation=\"90\"><Node Position=\"0\" R=\"0\" G=\"0\" B=\"0\"/>"
            "<Node Position=\"0.5\" R=\"100\"/><Node Position=\"1\" R=\"200\" G=\"200\" B=\"200\"/></ZFSGradient>");
    // Five rows make four steps, so the nodes at 0, 0.5 and 1 fall exactly on rows 0, 2 and 4.
    CPImage image(3, 5, 0xFFFFFFFFu);
    g.fill(&image);
    // t = y / 4; colours interpolated in 16.16 (50, 100, 150/100, 200), then scaled by
    // m = min(lum 255 + 0, 256) x 256: one step below.
    const uint32_t expected[5] = {0xFF000000u, 0xFF310000u, 0xFF630000u, 0xFF956363u, 0xFFC7C7C7u};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), expected[y]) << x << "," << y << std::hex << " " << image.pixel(x, y);
}

TEST(ZFSGradient, ColumnsAndDiagonalsAndEmptySpans) {
    ZFSGradient g; // green to red, left to right
    CPImage row(5, 1, 0xFFFFFFFFu);
    g.fill(&row);
    EXPECT_EQ(row.pixel(0, 0), 0xFF00FE00u);
    EXPECT_EQ(row.pixel(2, 0), 0xFF7F7F00u);
    EXPECT_EQ(row.pixel(4, 0), 0xFFFE0000u);
    CPImage single(1, 1, 0xFFFFFFFFu);
    g.fill(&single); // a span of no pixels: the start colour
    EXPECT_EQ(single.pixel(0, 0), 0xFF00FE00u);
    // The setter takes radians, while the Rotation attribute above is in degrees.
    g.setRotation(static_cast<float>(270 * 0.017453292519943295));
    // The gradient keeps the source's alpha of 0x80, where ZFSColor scales it.
    CPImage column(1, 3, 0x80FFFFFFu);
    g.fill(&column);
    EXPECT_EQ(column.pixel(0, 2), 0x8000FE00u) << "270 degrees runs bottom to top";
    EXPECT_EQ(column.pixel(0, 0), 0x80FE0000u);
    g.setRotation(static_cast<float>(45 * 0.017453292519943295));
    CPImage square(2, 2, 0xFFFFFFFFu);
    g.fill(&square);
    EXPECT_EQ(square.pixel(0, 0), 0xFF00FE00u);
    EXPECT_EQ(square.pixel(1, 1), 0xFFFE0000u);
    EXPECT_EQ(square.pixel(1, 0), 0xFF7F7F00u);
}

TEST(ZFSColorCycle, SectorsAroundTheCentre) {
    ZFSColorCycle cycle;
    // The centre of a 4 x 4 image is (2, 2). With 60 degrees to a sector, 270 degrees is 4.5
    // sectors: sector 4 with u = 0.5, hence 127 (0x7F) for blue.
    CPImage image(4, 4, 0xFFFFFFFFu);
    cycle.fill(&image);
    // Right of the centre at angle 0: sector 0, (u, 0, 1) with u = 0.
    EXPECT_EQ(image.pixel(3, 2), 0xFF0000FFu);
    // Straight above: angle 3 pi / 2, sector 4, (0, 1, u).
    EXPECT_EQ(image.pixel(2, 0), 0xFF00FF7Fu);
    EXPECT_EQ(cycle.description(), "ZFSColorCycle11");
}

} // namespace
