/*
 * Renders grids with settings whose lines can be worked out by hand and compares the resulting
 * pixels with those positions. Most tests build a small layout string, load it into a grid, take
 * the image and reduce it to an alpha table or to the lit rows or columns along one probe line;
 * others use the setters or render straight into a target. The probe line has to run between the
 * lines parallel to it, otherwise it is lit along its whole length. Later tests cover the written
 * layout, copies, colour, random settings and painting inside a group.
 */
#include "CPImage.h"
#include "ZDrawContext.h"
#include "ZGraphicGrid.h"
#include "ZGraphicGroup.h"
#include "ZGraphicTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The attributes go into the opening tag as they are, so callers supply their own quotes. The Size
// element comes first and the caller's children follow it in the order given.
std::string gridLayout(int w, int h, const std::string& attributes, const std::string& children) {
    return "<ZGraphicGrid " + attributes + "><Size width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"/>" + children + "</ZGraphicGrid>";
}

// The grid's rendered alpha, or an empty table when it rendered nothing.
std::vector<int> renderedAlpha(const std::string& layout) {
    ZGraphicGrid grid;
    // EXPECT is needed here because the ASSERT macros of gtest return without a value, which a
    // function returning a vector does not allow. The layout is printed when loading fails.
    EXPECT_TRUE(loadLayout(grid, layout)) << layout;
    CPImage* image = grid.getImage();
    // An empty table never equals a table with pixels in it, so a missing image shows up as a
    // failed comparison instead of a null dereference.
    return image ? alphaOf(*image) : std::vector<int>();
}

// An alpha table w x h opaque where lit(x, y).
template <class F> std::vector<int> expected(int w, int h, F lit) {
    // Filled row by row with x running fastest, the order in which the comparisons expect alphaOf
    // to deliver its values. Only 0 and 255 occur, so this suits lines with full coverage and not
    // those shared between two pixels.
    std::vector<int> alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha.push_back(lit(x, y) ? 255 : 0);
    return alpha;
}

// Rows of an image with any coverage in column x; columns with any coverage in row y.
std::vector<int> litRows(const CPImage& image, int x) {
    // Any alpha above 0 counts, so a half covered pixel is listed like an opaque one. The rows
    // come out in ascending order, which the comparisons with literal lists depend on.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) >> 24)
            rows.push_back(y);
    return rows;
}

// The row must lie inside the image and between the horizontal lines; on a horizontal line nearly
// every column would be reported.
std::vector<int> litColumns(const CPImage& image, int y) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) >> 24)
            columns.push_back(x);
    return columns;
}

// 97 pixels have 96 steps between them, so at that size one value is exactly one pixel and grid
// sizes can be read as pixel distances.
const char kSquareRanges[] = "<Ranges left=\"0\" top=\"96\" right=\"96\" bottom=\"0\"/>";

TEST(ZGraphicGrid, LinearLinesSixPixelsApart) {
    // 0..96 in both directions over 97 pixels, a line every 6 values: 17 rows and 17 columns.
    const std::string children = std::string(kSquareRanges) + "<GridSize width=\"6\" height=\"6\"/>";
    // Both edges lie on a line, since 96 is a multiple of 6. The pattern is therefore the same
    // counted from either side, and x % 6 and y % 6 describe it fully.
    EXPECT_EQ(renderedAlpha(gridLayout(97, 97, "", children)),
              expected(97, 97, [](int x, int y) { return x % 6 == 0 || y % 6 == 0; }));
    // Antialiased lines stop before their end point: the last column of each horizontal line
    // and the last row of each vertical line stay open, unless the other direction fills them.
    EXPECT_EQ(renderedAlpha(gridLayout(97, 97, "Antialised=\"True\"", children)),
              expected(97, 97, [](int x, int y) { return (y % 6 == 0 && x < 96) || (x % 6 == 0 && y < 96); }));
}

TEST(ZGraphicGrid, LinesThroughTheOrigin) {
    struct Case {
        const char* what;
        int w, h;
        std::string children;
        std::vector<int> rows;    // lit in column 1 (no vertical line there)
        std::vector<int> columns; // lit in row 1 (no horizontal line there)
    };
    const std::vector<Case> cases = {
        {"one line in the middle row", 31, 21,
         "<Ranges left=\"0\" top=\"24\" right=\"0\" bottom=\"-24\"/><GridSize width=\"0\" height=\"48\"/>", {10}, {}},
        {"half-pixel units: every fourth multiple", 41, 41,
         "<Ranges left=\"0\" top=\"80\" right=\"80\" bottom=\"0\"/><GridSize width=\"1\" height=\"1\"/>",
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40},
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40}},
        {"origin off the grid's multiples", 97, 97,
         std::string(kSquareRanges) + "<Origin x=\"45\" y=\"3\"/><GridSize width=\"30\" height=\"40\"/>",
         {3, 43, 83}, {15, 45, 75}},
        {"origin far outside the ranges", 97, 97,
         std::string(kSquareRanges) + "<Origin x=\"-6002\" y=\"60003\"/><GridSize width=\"30\" height=\"40\"/>",
         {3, 43, 83}, {28, 58, 88}},
        {"height 1 has no horizontal lines", 20, 1,
         "<Ranges left=\"0\" top=\"10\" right=\"19\" bottom=\"0\"/><GridSize width=\"5\" height=\"5\"/>", {}, {}},
        {"width 1 has no vertical lines", 1, 11,
         "<Ranges left=\"0\" top=\"10\" right=\"10\" bottom=\"0\"/><GridSize width=\"5\" height=\"5\"/>", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZGraphicGrid grid;
        ASSERT_TRUE(loadLayout(grid, gridLayout(c.w, c.h, "", c.children)));
        CPImage* image = grid.getImage();
        // Stops the test here, because the probes below dereference the image.
        ASSERT_NE(image, nullptr);
        // A graphic one pixel wide has no column 1 to probe. The same holds for row 1 when the
        // height is 1, so those cases check one direction only.
        if (c.w > 1) {
            EXPECT_EQ(litRows(*image, 1), c.rows);
        }
        if (c.h > 1) {
            EXPECT_EQ(litColumns(*image, 1), c.columns);
        }
    }
}

TEST(ZGraphicGrid, AntialiasedLinesBetweenPixels) {
    // Lines at 0.5, 10.5 and 20.5 rows and columns: each shares its coverage between two rows
    // (columns); the last one keeps the half that falls inside.
    ZGraphicGrid grid;
    // One value is one pixel here, so an origin of 0.5 puts the lines halfway between two pixel
    // centres.
    ASSERT_TRUE(loadLayout(grid, gridLayout(21, 21, "Antialised=\"True\"",
                                            "<Ranges left=\"0\" top=\"20\" right=\"20\" bottom=\"0\"/>"
                                            "<Origin x=\"0.5\" y=\"0.5\"/><GridSize width=\"10\" height=\"10\"/>")));
    CPImage* image = grid.getImage();
    ASSERT_NE(image, nullptr);
    auto alphaAt = [&](int x, int y) { return static_cast<int>(image->pixel(x, y) >> 24); };
    // Half of 255 is 127. The line at 0.5 covers rows 0 and 1, the one at 10.5 rows 10 and 11, and
    // the one at 20.5 only row 20, since row 21 does not exist. Column 5 is clear of the vertical
    // lines.
    for (int y : {0, 1, 10, 11, 20})
        EXPECT_EQ(alphaAt(5, y), 127) << y;
    // The rows next to each pair must stay empty, which shows that a line does not spread over
    // more than two rows.
    for (int y : {2, 9, 12, 19})
        EXPECT_EQ(alphaAt(5, y), 0) << y;
    for (int x : {0, 1, 10, 11, 20})
        EXPECT_EQ(alphaAt(x, 5), 127) << x;
    EXPECT_EQ(alphaAt(19, 5), 0);
}

TEST(ZGraphicGrid, NarrowGraphicsDrawWhatFits) {
    // One row: the vertical lines are single pixels. One column: the rows are single pixels.
    ZGraphicGrid flat;
    ASSERT_TRUE(loadLayout(flat, gridLayout(20, 1, "",
                                            "<Ranges left=\"0\" top=\"10\" right=\"19\" bottom=\"0\"/>"
                                            "<GridSize width=\"5\" height=\"5\"/>")));
    ASSERT_NE(flat.getImage(), nullptr);
    // Values 0 to 19 lie on 20 pixels, so the next line at 20 would already be past the right
    // edge.
    EXPECT_EQ(litColumns(*flat.getImage(), 0), (std::vector<int>{0, 5, 10, 15}));
    ZGraphicGrid thin;
    ASSERT_TRUE(loadLayout(thin, gridLayout(1, 11, "",
                                            "<Ranges left=\"0\" top=\"10\" right=\"10\" bottom=\"0\"/>"
                                            "<GridSize width=\"5\" height=\"5\"/>")));
    ASSERT_NE(thin.getImage(), nullptr);
    // Here the last line at 10 falls exactly on the last of the 11 rows and is still drawn.
    EXPECT_EQ(litRows(*thin.getImage(), 0), (std::vector<int>{0, 5, 10}));
}

TEST(ZGraphicGrid, UnitsThatDrawNothing) {
    // Grid sizes that give no step of at least 2 pixels within reach, in a 21 x 21 grid over
    // 0 .. 20 both ways.
    struct Case {
        const char* what;
        float gridWidth, gridHeight;
        float originX, originY;
        float left, right;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"zero", 0, 0, 0, 0, 0, 20},
        {"negative", -5, -5, 0, 0, 0, 20},
        {"tiny", 1e-30f, 1e-30f, 0, 0, 0, 20},
        {"smallest float", 1e-45f, 1e-45f, 0, 0, 0, 20},
        {"infinite (reads 0)", inf, inf, 0, 0, 0, 20},
        {"not a number (reads 0)", nan, nan, 0, 0, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZGraphicGrid grid;
        // The setters pass infinities and NaN on as floats, without a detour through layout text.
        grid.setSize(ZSize(21, 21));
        grid.setRanges(c.left, 20, c.right, 0);
        grid.setOrigin(c.originX, c.originY);
        grid.setGridSize(c.gridWidth, c.gridHeight);
        CPImage* image = grid.getImage();
        ASSERT_NE(image, nullptr);
        // A grid without lines still renders an image, only a fully transparent one. That differs
        // from the null image that unusable ranges give further down.
        EXPECT_EQ(alphaOf(*image), std::vector<int>(21 * 21, 0));
    }
    // Ranges that are not positive in either direction render nothing at all.
    ZGraphicGrid flat;
    flat.setSize(ZSize(21, 21));
    flat.setRanges(5, 5, 5, 5);
    flat.setGridSize(1, 1);
    EXPECT_EQ(flat.getImage(), nullptr);
    // Right is below left and top is below bottom, so both directions are inverted rather than
    // merely empty. Calling render directly shows its return value.
    flat.setRanges(10, 0, 0, 10);
    CPImage target;
    EXPECT_FALSE(flat.render(&target, nullptr));
    // Huge ranges and origins cost no more lines than the pixels hold.
    ZGraphicGrid huge;
    huge.setSize(ZSize(33, 33));
    // The span of 6e38 is above the largest float, about 3.4e38, so a subtraction in float would
    // give infinity. The test needs the span to stay finite for the step of 2.13 pixels below to
    // come out.
    huge.setRanges(-3e38f, 3e38f, 3e38f, -3e38f);
    huge.setOrigin(1e38f, -1e38f);
    huge.setGridSize(1e-38f, 1e-38f);
    ASSERT_NE(huge.getImage(), nullptr);
    EXPECT_EQ(alphaOf(*huge.getImage()), std::vector<int>(33 * 33, 0)) << "units too small for any step";
    // A unit of 0.53 pixel: every fourth multiple, 2.13 pixels apart.
    huge.setGridSize(0, 1e37f);
    // Drops the image drawn with the previous unit, so that the next getImage has to render with
    // the new one.
    huge.releaseRenderedImage();
    ASSERT_NE(huge.getImage(), nullptr);
    // The grid width is 0, so there are no vertical lines and column 2 is as good a probe as any
    // other.
    const std::vector<int> rows = litRows(*huge.getImage(), 2);
    // 32 pixel steps divided by 2.13 are 15 gaps. Depending on where the first line falls that
    // makes 15 or 16 lines, and rounding to whole rows turns each gap into 2 or 3.
    EXPECT_GE(rows.size(), 15u);
    EXPECT_LE(rows.size(), 16u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i] - rows[i - 1] == 2 || rows[i] - rows[i - 1] == 3) << rows[i];
}

// The columns of log-axis lines at the given values, worked out from the description.
std::set<int> logColumns(const std::vector<double>& values, double left, double right, int w) {
    std::set<int> columns;
    // The left value belongs to column 0 and the right one to column w - 1. For 20 to 20000 over
    // 301 columns, three decades share 300 steps, so a decade is 100 pixels. The value 30 then
    // lies at log10(1.5) x 100 = 17.6, which rounds to column 18.
    const double pixelsPerDecade = (w - 1) / std::log10(right / left);
    for (double v : values)
        columns.insert(static_cast<int>(std::log10(v / left) * pixelsPerDecade + 0.5));
    return columns;
}

std::set<int> asSet(const std::vector<int>& v) {
    return std::set<int>(v.begin(), v.end());
}

TEST(ZGraphicGrid, LogarithmicHorizontalAxis) {
    // 20 .. 20000: 27 lines at 20, 30 .. 90, 100 .. 900, 1000 .. 9000 and 10000.
    std::vector<double> values;
    // The decade of 10 contributes eight values from 20 on, those of 100 and 1000 nine each, and
    // that of 10000 only itself, because the right edge 20000 is excluded.
    for (double decade : {10.0, 100.0, 1000.0, 10000.0})
        for (int m = 1; m <= 9; ++m)
            if (m * decade >= 20 && m * decade < 20000)
                values.push_back(m * decade);
    ASSERT_EQ(values.size(), 27u);
    ZGraphicGrid grid;
    // The vertical range is empty and the grid height is 0, so row 0 shows nothing but vertical
    // lines. One usable direction is enough for the grid to render.
    ASSERT_TRUE(loadLayout(grid, gridLayout(301, 11, "HorizontalMode=\"LOG\"",
                                            "<Ranges left=\"20\" top=\"0\" right=\"20000\" bottom=\"0\"/>"
                                            "<GridSize width=\"1\" height=\"0\"/>")));
    EXPECT_EQ(grid.axisModes(), ZGraphicGrid::kHorizontalLog);
    CPImage* image = grid.getImage();
    ASSERT_NE(image, nullptr);
    const std::vector<int> columns = litColumns(*image, 0);
    EXPECT_EQ(asSet(columns), logColumns(values, 20, 20000, 301));
    // Comparing sets would hide two lines that fell on the same column; the count shows that all
    // 27 stay apart.
    EXPECT_EQ(columns.size(), 27u);
    for (int c : columns)
        EXPECT_EQ(litRows(*image, c).size(), 11u) << c;

    // A left edge just below a decade: the lines start at the decade and go on by whole
    // multiples of it (100, 200 ...), never from the left edge's own multiples (110, 210 ...).
    ZGraphicGrid high;
    // The mode is written in lower case here and in capitals above, and both must select the
    // logarithmic axis.
    ASSERT_TRUE(loadLayout(high, gridLayout(201, 5, "HorizontalMode=\"log\"",
                                            "<Ranges left=\"95\" top=\"0\" right=\"1000\" bottom=\"0\"/>"
                                            "<GridSize width=\"1\" height=\"0\"/>")));
    image = high.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(asSet(litColumns(*image, 0)),
              logColumns({100, 200, 300, 400, 500, 600, 700, 800, 900}, 95, 1000, 201));

    // Below 1: 0.05 .. 5 has lines at 0.1 .. 0.9 and 1 .. 4 (the multiples below the first decade
    // line are not drawn).
    ZGraphicGrid small;
    ASSERT_TRUE(loadLayout(small, gridLayout(401, 5, "HorizontalMode=\"Log\" Antialised=\"True\"",
                                             "<Ranges left=\"0.05\" top=\"0\" right=\"5\" bottom=\"0\"/>"
                                             "<GridSize width=\"1\" height=\"0\"/>")));
    image = small.getImage();
    ASSERT_NE(image, nullptr);
    // Antialiased lines can also light the column next to the computed one, so the test looks for
    // chosen columns in the set instead of comparing whole sets.
    const std::set<int> lit = asSet(litColumns(*image, 0));
    for (int c : logColumns({0.1, 0.2, 0.5, 0.9, 1, 2, 4}, 0.05, 5, 401))
        EXPECT_TRUE(lit.count(c)) << c;
    // 0.07 lies between the left edge and the first decade line at 0.1, at column 29, far from the
    // line at column 60.
    EXPECT_FALSE(lit.count(*logColumns({0.07}, 0.05, 5, 401).begin()));

    // A left edge at or below 0 keeps the axis linear.
    ZGraphicGrid linear;
    // The logarithm of 0 is not finite, so no column could be computed from it. Drawn linearly,
    // the lines at 0, 5 and 10 fall on the columns of the same number.
    ASSERT_TRUE(loadLayout(linear, gridLayout(11, 3, "HorizontalMode=\"log\"",
                                              "<Ranges left=\"0\" top=\"0\" right=\"10\" bottom=\"0\"/>"
                                              "<GridSize width=\"5\" height=\"0\"/>")));
    ASSERT_NE(linear.getImage(), nullptr);
    EXPECT_EQ(litColumns(*linear.getImage(), 0), (std::vector<int>{0, 5, 10}));
}

TEST(ZGraphicGrid, LogarithmicVerticalAxisDrawsNoRows) {
    const std::string children = "<Ranges left=\"0\" top=\"24\" right=\"20\" bottom=\"-24\"/>"
                                 "<GridSize width=\"10\" height=\"12\"/>";
    ZGraphicGrid grid;
    ASSERT_TRUE(loadLayout(grid, gridLayout(21, 21, "VerticalMode=\"log\"", children)));
    EXPECT_EQ(grid.axisModes(), ZGraphicGrid::kVerticalLog);
    CPImage* image = grid.getImage();
    ASSERT_NE(image, nullptr);
    // On a linear axis a height of 12 would give a row every 5 pixels, as 48 units span 20 steps.
    // None of them may appear, while the vertical lines at 0, 10 and 20 are unaffected.
    EXPECT_EQ(alphaOf(*image), expected(21, 21, [](int x, int) { return x % 10 == 0; }));
    // With top <= 0 the rows are drawn linearly.
    ZGraphicGrid below;
    ASSERT_TRUE(loadLayout(below, gridLayout(21, 21, "VerticalMode=\"log\"",
                                             "<Ranges left=\"0\" top=\"0\" right=\"0\" bottom=\"-20\"/>"
                                             "<GridSize width=\"0\" height=\"10\"/>")));
    ASSERT_NE(below.getImage(), nullptr);
    EXPECT_EQ(litRows(*below.getImage(), 3), (std::vector<int>{0, 10, 20}));
}

TEST(ZGraphicGrid, LayoutRoundTrip) {
    ZGraphicGrid grid;
    ASSERT_TRUE(loadLayout(grid, gridLayout(40, 30, "Name=\"g\" HorizontalMode=\"log\" VerticalMode=\"LoG\" "
                                                    "Antialised=\"True\"",
                                            "<Ranges left=\"20\" top=\"24\" right=\"20000\" bottom=\"-24\"/>"
                                            "<Origin x=\"1.5\"/><GridSize width=\"1\" height=\"6\"/>")));
    // The modes are bit flags, so both axes can be logarithmic at once.
    EXPECT_EQ(grid.axisModes(), ZGraphicGrid::kHorizontalLog | ZGraphicGrid::kVerticalLog);
    EXPECT_TRUE(grid.antialised());
    EXPECT_EQ(grid.rangeLeft(), 20.0f);
    EXPECT_EQ(grid.rangeTop(), 24.0f);
    EXPECT_EQ(grid.rangeRight(), 20000.0f);
    EXPECT_EQ(grid.rangeBottom(), -24.0f);
    EXPECT_EQ(grid.originX(), 1.5f);
    // The Origin element names only x, and y then reads 0. It is written out in full below as
    // y="0".
    EXPECT_EQ(grid.originY(), 0.0f);
    EXPECT_EQ(grid.gridWidth(), 1.0f);
    EXPECT_EQ(grid.gridHeight(), 6.0f);
    const std::string text = writtenLayout(grid);
    // Whatever case the modes were read in, they are written as "Log", with the attributes in this
    // order.
    EXPECT_NE(text.find("HorizontalMode=\"Log\" VerticalMode=\"Log\" Antialised=\"True\""), std::string::npos)
        << text;
    const std::size_t ranges = text.find("<Ranges left=\"20\" top=\"24\" right=\"20000\" bottom=\"-24\"/>");
    const std::size_t origin = text.find("<Origin x=\"1.5\" y=\"0\"/>");
    const std::size_t size = text.find("<GridSize width=\"1\" height=\"6\"/>");
    // These checks must come before the order checks: npos is the largest value of its type, so a
    // missing later element would otherwise still pass as coming after an earlier one.
    ASSERT_NE(ranges, std::string::npos) << text;
    ASSERT_NE(origin, std::string::npos) << text;
    ASSERT_NE(size, std::string::npos) << text;
    EXPECT_LT(text.find("<Size "), ranges) << "after the base children";
    EXPECT_LT(ranges, origin);
    EXPECT_LT(origin, size);

    // Read back, the text is the same. Attributes absent from a later element clear the modes
    // but keep the antialiasing.
    ZGraphicGrid again;
    ASSERT_TRUE(loadLayout(again, text));
    EXPECT_EQ(writtenLayout(again), text);
    // The horizontal mode is present with a value other than log and the vertical one is absent.
    // Both ways must clear the bit that the earlier load set.
    ASSERT_TRUE(loadLayout(again, "<ZGraphicGrid HorizontalMode=\"linear\"/>"));
    EXPECT_EQ(again.axisModes(), 0);
    EXPECT_TRUE(again.antialised());

    ZGraphicGrid plain;
    plain.setRanges(0, 1, 1, 0);
    // Settings left at their defaults are omitted from the text. Searching for "Mode" covers both
    // axis attributes at once.
    const std::string plainText = writtenLayout(plain);
    EXPECT_EQ(plainText.find("Origin"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("Mode"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("Antialised"), std::string::npos) << plainText;
}

TEST(ZGraphicGrid, OwnImageNamesAndCopies) {
    ZGraphicGrid a;
    ZGraphicGrid b;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // string begins with the prefix.
    EXPECT_EQ(a.image().rfind("#Grid", 0), 0u);
    EXPECT_NE(a.image(), b.image()) << "each grid owns its source entry";
    EXPECT_EQ(imageKeyOf(a).rfind("ZGraphicGrid:", 0), 0u);
    EXPECT_NE(imageKeyOf(a), imageKeyOf(b));
    // Nearly every setting gets a value of its own that differs from the default, so one that is
    // lost or swapped while cloning shows up below.
    a.setSize(ZSize(13, 13));
    a.setRanges(0, 12, 12, 0);
    a.setOrigin(1, 2);
    a.setGridSize(4, 6);
    a.setAxisModes(ZGraphicGrid::kVerticalLog);
    a.setAntialised(true);
    // The unique_ptr takes ownership of the clone; the pointer cast from it below only borrows it.
    std::unique_ptr<ZGraphicBase> copy(a.clone());
    auto* grid = dynamic_cast<ZGraphicGrid*>(copy.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rangeTop(), 12.0f);
    EXPECT_EQ(grid->originY(), 2.0f);
    EXPECT_EQ(grid->gridHeight(), 6.0f);
    EXPECT_EQ(grid->axisModes(), ZGraphicGrid::kVerticalLog);
    EXPECT_TRUE(grid->antialised());
    ASSERT_NE(a.getImage(), nullptr);
    ASSERT_NE(grid->getImage(), nullptr);
    EXPECT_NE(grid->getImage(), a.getImage());
    // Two separate image objects must hold the same pixels. This also covers the settings not
    // compared one by one above, such as the left and right range and the grid width.
    EXPECT_EQ(alphaOf(*grid->getImage()), alphaOf(*a.getImage()));
}

TEST(ZGraphicGrid, TakesItsColourFromTheFillStyle) {
    ZGraphicGrid grid;
    ASSERT_TRUE(loadLayout(grid, gridLayout(5, 5, "",
                                            std::string("<Ranges left=\"0\" top=\"4\" right=\"4\" bottom=\"0\"/>"
                                                        "<GridSize width=\"2\" height=\"2\"/>") +
                                                "<ZFSColor R=\"0\" G=\"0\" B=\"255\"/>")));
    CPImage* image = grid.getImage();
    ASSERT_NE(image, nullptr);
    // Column 2 is a vertical line and row 1 lies between the horizontal ones. The mask removes the
    // alpha, and full blue is expected as 254 rather than 255.
    EXPECT_EQ(image->pixel(2, 1) & 0x00FFFFFFu, 0x000000FEu);
    EXPECT_EQ(image->pixel(1, 1) >> 24, 0u);
}

} // namespace

namespace {

TEST(ZGraphicGrid, AnySettingsDrawWholeLinesOnly) {
    // Random ranges, origins, grid sizes and modes, ordinary and extreme: every render ends,
    // and hard lines are whole rows or whole columns of opaque white.
    std::mt19937 random(1219);
    const float numbers[] = {0.0f, 1.0f, -1.0f, 6.0f, 20.0f, 20000.0f, 0.5f, 1e-30f, -1e30f, 1e30f, 3e38f, -3e38f};
    std::uniform_int_distribution<int> pick(0, 11);
    std::uniform_int_distribution<int> side(0, 60);
    auto number = [&]() {
        const int i = pick(random);
        // Half of the picks give an ordinary value between -50 and 50, and the other half take one
        // of the last six table entries, from 0.5 up to the edge of the float range.
        return i < 6 ? std::uniform_real_distribution<float>(-50.0f, 50.0f)(random) : numbers[i];
    };
    int drawn = 0;
    for (int round = 0; round < 600; ++round) {
        ZGraphicGrid grid;
        const int w = side(random);
        const int h = side(random);
        grid.setSize(ZSize(w, h));
        // The declarators are evaluated one after the other, so the draws go to left, top, right
        // and bottom in that order.
        const float left = number(), top = number(), right = number(), bottom = number();
        grid.setRanges(left, top, right, bottom);
        grid.setOrigin(number(), number());
        grid.setGridSize(std::fabs(number()), std::fabs(number()));
        // The mode cycles through 0 to 3 while every fifth round is antialiased. As 4 and 5 have
        // no common factor, each mode meets both kinds of line within 20 rounds.
        grid.setAxisModes(static_cast<uint8_t>(round % 4));
        grid.setAntialised(round % 5 == 0);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << w << " x " << h << ", ranges " << left << " "
                                        << top << " " << right << " " << bottom);
        CPImage target;
        // Random ranges are often empty or inverted in both directions. Such a round renders
        // nothing and is passed over.
        if (!grid.render(&target, nullptr))
            continue;
        if (target.bitmap()->isEmpty())
            continue;
        bool any = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = target.pixel(x, y);
                if (!(p >> 24))
                    continue;
                any = true;
                ASSERT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
                // Antialiased lines stop short of their end point and may be partly transparent,
                // so only their colour is checked.
                if (grid.antialised())
                    continue;
                ASSERT_EQ(p, 0xFFFFFFFFu);
                // A lit pixel must belong to a full row or a full column; one at a crossing
                // belongs to both. A line that broke off early would fail at its first lit pixel.
                bool wholeRow = true;
                bool wholeColumn = true;
                for (int i = 0; i < w; ++i)
                    wholeRow = wholeRow && target.pixel(i, y) == 0xFFFFFFFFu;
                for (int i = 0; i < h; ++i)
                    wholeColumn = wholeColumn && target.pixel(x, i) == 0xFFFFFFFFu;
                ASSERT_TRUE(wholeRow || wholeColumn) << x << "," << y;
            }
        }
        drawn += any;
    }
    // Without a minimum the test would also pass if no round ever drew a line.
    EXPECT_GT(drawn, 60);
}

} // namespace

namespace {

TEST(ZGraphicGrid, GridAndBarsFromALayoutPaintBehindOtherGraphics) {
    // Created by class name inside a group, painted with their blit modes: the grid in its fill
    // colour over a dark back, the bars over the grid.
    ZGraphicGroup group;
    ASSERT_TRUE(loadLayout(group,
                           "<ZGraphicGroup><Size width=\"20\" height=\"10\"/>"
                           "<ZGraphicRect><Size width=\"20\" height=\"10\"/><ZFSColor R=\"0\" G=\"0\" B=\"0\"/></ZGraphicRect>"
                           "<ZGraphicGrid><Size width=\"20\" height=\"10\"/>"
                           "<Ranges left=\"0\" top=\"9\" right=\"19\" bottom=\"0\"/><GridSize width=\"5\" height=\"3\"/>"
                           "<ZFSColor R=\"0\" G=\"255\" B=\"0\"/></ZGraphicGrid>"
                           "<ZGraphicBars Image=\"#SolidRect\" MinValue=\"0\" BarWidth=\"2\" BarSpacing=\"8\">"
                           "<Position x=\"11\" y=\"0\"/><Size width=\"9\" height=\"10\"/><BarValue Value=\"0.5\"/>"
                           "<ZFSColor R=\"255\" G=\"0\" B=\"0\"/></ZGraphicBars>"
                           "</ZGraphicGroup>"));
    // Three children show that all three class names were recognised and their objects added to
    // the group.
    ASSERT_EQ(group.childCount(), 3u);
    CPImage target(20, 10, 0xFF000000u);
    ZDrawContext dc(&target);
    group.paint(dc);
    // The colour a pixel shows, each channel read as off (below 16) or on (above 240).
    auto shown = [&](int x, int y) {
        // Red, green and blue become one digit each, so "010" is green. The margins allow for
        // small rounding in blending, such as 254 for 255, and a value in between becomes '?',
        // which matches no expectation.
        std::string text;
        for (int shift : {16, 8, 0}) {
            const unsigned channel = (target.pixel(x, y) >> shift) & 0xFFu;
            text += channel < 16 ? '0' : channel > 240 ? '1' : '?';
        }
        return text;
    };
    EXPECT_EQ(shown(5, 1), "010") << "a vertical line";
    EXPECT_EQ(shown(1, 6), "010") << "a horizontal line";
    // With one value per pixel the grid has columns 0, 5, 10 and 15 and rows 0, 3, 6 and 9, so
    // this pixel lies between the lines and shows the black rectangle.
    EXPECT_EQ(shown(1, 1), "000");
    EXPECT_EQ(shown(11, 7), "100") << "the bar";
    EXPECT_EQ(shown(12, 4), "000") << "above the bar";
    // Column 15 lies inside the rectangle of the bars, which starts at column 11. The grid must
    // show through wherever no bar is drawn.
    EXPECT_EQ(shown(15, 1), "010") << "the grid beside the bar";
}

} // namespace
