/*
 * Renders line, rectangle, circle, poly line and group graphics into small images and compares the
 * pixels exactly. The primitives draw straight into an image; the shapes take size and line width
 * from setters or a layout string and are drawn by render() into a local target or by getImage()
 * into an image of their own. Alpha tables list an image row by row from the top, and where colour
 * matters the 32-bit pixel is compared.
 */
#include "CPImage.h"
#include "ZGraphicTestSupport.h"
#include "ZFSColor.h"
#include "ZGraphicCircle.h"
#include "ZGraphicGroup.h"
#include "ZGraphicPolyLine.h"
#include "ZGraphicRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Alpha sits in the top byte. This is both the colour handed to the primitives and the pixel
// expected from shapes that were given no colour.
const uint32_t kWhite = 0xFFFFFFFFu;

// An alpha table drawn as text rows: '.' 0, '#' 255, digits as given in a side table.
std::vector<int> opaqueMask(const std::vector<std::string>& rows) {
    std::vector<int> alpha;
    // Rows are joined top to bottom, the order alphaOf() uses. Every character other than '#'
    // becomes 0, digits included, so partial coverage cannot be written this way.
    for (const std::string& row : rows)
        for (char c : row)
            alpha.push_back(c == '#' ? 255 : 0);
    return alpha;
}

TEST(ZGraphicLineBase, PrimitivesAddCoverage) {
    struct Case {
        const char* what;
        float x0, y0, x1, y1; // a line, or a point when x1 is negative
        std::vector<int> alpha; // of a 5 x 5 image
    };
    // A line leaves out its end: 0 to 3 lights columns 0, 1 and 2, while a length of 0.5 still
    // gives one full pixel and a length of 0 none. A point splits its weight between neighbours: x
    // 2.5 puts half on columns 2 and 3, and 127.5 is cut to 127.
    const std::vector<Case> cases = {
        {"line over three pixels", 0, 0, 3, 0, {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"line shorter than a pixel", 0, 0, 0.5f, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"point between two columns", 2.5f, 3.0f, -1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 127, 127, 0, 0, 0, 0, 0, 0}},
        {"point on the last pixel", 4.0f, 4.0f, -1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
        // Truncation toward zero: the whole weight lands on column 0.
        {"point left of the image", -0.5f, 1.0f, -1, 0, {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"zero-length line", 1, 1, 1, 1, std::vector<int>(25, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPImage image(5, 5, 0);
        if (c.x1 < 0)
            ZGraphicLineBase::plotPoint(&kWhite, &image, c.x0, c.y0);
        else
            ZGraphicLineBase::drawLine(&kWhite, &image, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(alphaOf(image), c.alpha);
    }
}

TEST(ZGraphicLineBase, CoverageAccumulatesAndSaturates) {
    uint32_t pixel = 0x00123456u;
    const uint32_t red = 0xFFFF0000u;
    // Alpha adds up while the colour bits are replaced: half of 255 is cut to 127 (0x7F), a second
    // half gives 254 (0xFE) rather than 255, and the third would pass 255 and is held there.
    ZGraphicLineBase::addCoverage(pixel, &red, 0.5);
    EXPECT_EQ(pixel, 0x7FFF0000u);
    ZGraphicLineBase::addCoverage(pixel, &red, 0.5);
    EXPECT_EQ(pixel, 0xFEFF0000u);
    ZGraphicLineBase::addCoverage(pixel, &red, 0.5);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    ZGraphicLineBase::addCoverage(pixel, &red, -1.0);
    EXPECT_EQ(pixel >> 24, 0xFFu) << "coverage never decreases";

    CPImage image(4, 2, 0);
    // The arguments are the row, then the first and last column, both included. Rows 2 and -1 lie
    // outside the two-row image and must leave it unchanged.
    ZGraphicLineBase::fillSpan(&kWhite, &image, 1, 1, 2);
    ZGraphicLineBase::fillSpan(&kWhite, &image, 2, 0, 3);
    ZGraphicLineBase::fillSpan(&kWhite, &image, -1, 0, 3);
    EXPECT_EQ(alphaOf(image), (std::vector<int>{0, 0, 0, 0, 0, 255, 255, 0}));
    EXPECT_EQ(image.pixel(1, 1), kWhite);
}

TEST(ZGraphicRect, FrameAndFill) {
    ZGraphicRect frame;
    ASSERT_TRUE(loadLayout(frame, "<ZGraphicRect LineWidth=\"2\"><Size width=\"10\" height=\"6\"/></ZGraphicRect>"));
    CPImage* image = frame.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(alphaOf(*image), opaqueMask({"##########", "##########", "##......##", "##......##",
                                            "##########", "##########"}));
    EXPECT_EQ(image->pixel(0, 0), kWhite);
    EXPECT_EQ(imageKeyOf(frame), "ZGraphicRect:(ZFillStyle:65536,65536):10,6,2");

    struct Case {
        int lineWidth;
        int opaque; // pixels of a 4 x 3 rectangle
    };
    // Width -1 fills all 4 x 3 = 12 pixels and 0 draws nothing. Width 1 leaves the 2 x 1 inside
    // open, 12 - 2 = 10; from 2 on the borders meet and the result stays at 12.
    for (const Case& c : {Case{-1, 12}, Case{0, 0}, Case{1, 10}, Case{2, 12}, Case{7, 12}}) {
        SCOPED_TRACE(c.lineWidth);
        ZGraphicRect r;
        r.setLineWidth(c.lineWidth);
        r.setSize(ZSize(4, 3));
        CPImage target;
        ASSERT_TRUE(r.render(&target, nullptr));
        int opaque = 0;
        for (int a : alphaOf(target))
            opaque += a == 255;
        EXPECT_EQ(opaque, c.opaque);
    }
    ZGraphicRect empty;
    empty.setSize(ZSize(0, 5));
    EXPECT_EQ(empty.getImage(), nullptr);
}

TEST(ZGraphicCircle, SmallEllipsesPixelForPixel) {
    struct Case {
        int w, h;
        int lineWidth;
        std::vector<int> alpha;
    };
    // Width -1 fills the ellipse. The 2 x 2 one renders successfully yet stays empty, unlike the
    // circle one pixel wide below, where render() fails and there is no image.
    const std::vector<Case> cases = {
        {2, 2, -1, {0, 0, 0, 0}},
        {3, 3, -1, {0, 255, 0, 255, 255, 255, 0, 255, 0}},
        {5, 5, -1, {0, 149, 255, 149, 0,       //
                    149, 255, 255, 255, 149,   //
                    255, 255, 255, 255, 255,   //
                    149, 255, 255, 255, 149,   //
                    0, 149, 255, 149, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        ZGraphicCircle circle;
        circle.setLineWidth(c.lineWidth);
        circle.setSize(ZSize(c.w, c.h));
        CPImage target;
        ASSERT_TRUE(circle.render(&target, nullptr));
        EXPECT_EQ(alphaOf(target), c.alpha);
    }
    ZGraphicCircle thin;
    thin.setSize(ZSize(1, 9));
    CPImage target;
    EXPECT_FALSE(thin.render(&target, nullptr));
    EXPECT_EQ(thin.getImage(), nullptr);
}

TEST(ZGraphicCircle, FilledDiscAndRing) {
    ZGraphicCircle disc;
    disc.setSize(ZSize(21, 21));
    CPImage* image = disc.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(10, 10), kWhite);
    EXPECT_EQ(image->pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(image->pixel(0, 10), kWhite) << "the edge midpoints lie on the ellipse";

    ZGraphicCircle ring;
    ASSERT_TRUE(loadLayout(ring, "<ZGraphicCircle LineWidth=\"3\"><Size width=\"21\" height=\"21\"/></ZGraphicCircle>"));
    EXPECT_EQ(ring.lineWidth(), 3);
    image = ring.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(10, 10) >> 24, 0u) << "the ring is open inside";
    EXPECT_EQ(image->pixel(0, 10), kWhite);
    EXPECT_EQ(image->pixel(3, 10), kWhite);
    EXPECT_EQ(image->pixel(5, 10) >> 24, 0u);
    // Soft edges: some pixels next to the ring have partial coverage.
    int partial = 0;
    for (int a : alphaOf(*image))
        partial += a > 0 && a < 255;
    EXPECT_GT(partial, 8);
}

TEST(ZGraphicLineBase, LineGraphicsNeverShareAnImage) {
    ZGraphicCircle a;
    ZGraphicCircle b;
    a.setSize(ZSize(9, 9));
    b.setSize(ZSize(9, 9));
    // Two circles of equal size still get different keys, which goes with each having its own
    // image. Passing 0 to rfind() makes it a test for a prefix.
    EXPECT_NE(imageKeyOf(a), imageKeyOf(b));
    EXPECT_EQ(imageKeyOf(a).rfind("ZGraphicCircle:", 0), 0u);
    CPImage* first = a.getImage();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, b.getImage());
    // A new size alone keeps the image; releasing it renders anew.
    a.setSize(ZSize(15, 15));
    EXPECT_EQ(a.getImage()->width(), 9);
    a.releaseRenderedImage();
    EXPECT_EQ(a.getImage()->width(), 15);
}

TEST(ZGraphicPolyLine, RunsFromBottomLeftToTopRight) {
    ZGraphicPolyLine line;
    EXPECT_EQ(line.image().rfind("#PolyLine", 0), 0u);
    ZGraphicPolyLine other;
    EXPECT_NE(line.image(), other.image()) << "each poly line owns its source entry";
    line.setSize(ZSize(11, 11));
    // Points are fractions of the size with y pointing up: (0, 0) is pixel (0, 10) of the 11 x 11
    // image and (1, 1) lies at the top right.
    line.addPoint(0, 0);
    CPImage target;
    ASSERT_TRUE(line.render(&target, nullptr));
    EXPECT_EQ(alphaOf(target), std::vector<int>(121, 0)) << "one point draws no line";
    line.addPoint(1, 1);
    ASSERT_TRUE(line.render(&target, nullptr));
    EXPECT_EQ(target.pixel(0, 10) >> 24, 255u);
    EXPECT_EQ(target.pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(target.pixel(10, 10) >> 24, 0u);
    // The loop stops before i = 10, so the end pixel (10, 0) is not asserted; drawLine() leaves
    // out the end of a line as well.
    for (int i = 1; i < 10; ++i)
        EXPECT_GT(target.pixel(i, 10 - i) >> 24, 0u) << i;
    line.clearPoints();
    EXPECT_TRUE(line.points().empty());
}

TEST(ZGraphicGroup, HoldsChildrenAndDrawsNothing) {
    ZGraphicGroup group;
    ASSERT_TRUE(loadLayout(group, "<ZGraphicGroup><Size width=\"8\" height=\"8\"/>"
                                  "<ZGraphicRect Name=\"r\"><Size width=\"2\" height=\"2\"/></ZGraphicRect>"
                                  "</ZGraphicGroup>"));
    EXPECT_FALSE(group.isMouseSelectable());
    EXPECT_FALSE(group.defaultMouseSelectable());
    EXPECT_EQ(group.childCount(), 1u);
    // A group yields no image even though it has a size, so callers must accept null here.
    EXPECT_EQ(group.getImage(), nullptr);
    std::unique_ptr<ZGraphicBase> copy(group.clone());
    EXPECT_STREQ(copy->className(), "ZGraphicGroup");
    EXPECT_EQ(copy->childCount(), 1u);
}

TEST(ZGraphicRect, TakesItsColourFromTheFillStyle) {
    ZGraphicRect r;
    ASSERT_TRUE(loadLayout(r, "<ZGraphicRect><Size width=\"3\" height=\"2\"/><ZFSColor R=\"255\" G=\"0\" B=\"0\"/>"
                              "</ZGraphicRect>"));
    CPImage* image = r.getImage();
    ASSERT_NE(image, nullptr);
    // The expected pixel has 0xFE in both the alpha and the red byte although the layout says 255,
    // so comparing with 0xFFFF0000 would fail.
    EXPECT_EQ(image->pixel(1, 1), 0xFEFE0000u);
}

} // namespace
