/*
 * Draws bar graphics and compares them pixel by pixel with a second calculation of the same bars,
 * done here in double precision. A BarsCase carries the settings: bars turns it into a graphic,
 * referenceBars into the expected pixels, and pixelsOf flattens a rendered image into the same row
 * order for the comparison. The reference knows neither cuts nor fill styles, so drawing with
 * those is checked at positions worked out by hand. The remaining tests cover the layout text,
 * copies and the moment at which changed values become visible.
 */
#include "CPImage.h"
#include "ZGraphicBars.h"
#include "ZGraphicTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Small enough for a coordinate to fit in one colour byte, so that a source pixel tells its own
// position.
const int kSourceSide = 30;

// Every source pixel different: opaque, red = x, green = y.
uint32_t sourcePixel(int x, int y) {
    return 0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8);
}

struct BarsCase {
    const char* what;
    int w, h;
    float minValue, maxValue;
    // Their sum is the step from one bar to the next. It may be 0 or negative, and it may not fit
    // in an int.
    int barWidth, barSpacing;
    std::vector<float> values;
};

// The bars worked out from their description in double precision, with cuts 0: the source is
// tiled over the graphic's w x h from each bar's top-left corner (nothing beyond w x h), a bar
// is trunc(value x scale) rows long on the zero row trunc(MaxValue x scale), later bars are
// copied over earlier ones.
std::vector<uint32_t> referenceBars(const BarsCase& c) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(c.w * c.h), 0u);
    // Limits -1 and 1 with h 20 give a scale of 10 and the zero row 10. Swapped limits give -10
    // and again row 10, so a positive value then hangs below the zero row. Equal limits would
    // divide by 0, and the tests do not pass them to this function.
    const double scale = c.h / (static_cast<double>(c.maxValue) - c.minValue);
    const double zero = std::trunc(c.maxValue * scale);
    // The limits may come in either order, and the clamping needs the smaller and the larger one.
    const double low = std::fmin(c.minValue, c.maxValue);
    const double high = std::fmax(c.minValue, c.maxValue);
    // 64 bits wide, since INT_MAX plus a spacing goes beyond an int.
    long long x = 0;
    for (float raw : c.values) {
        // With a step of 10 and w 25, bars start at 0, 10 and 20, and 30 ends the loop. A negative
        // x does not end it, because a bar that starts left of the graphic may still reach into
        // it.
        if (x >= c.w)
            break;
        // A value that is not finite, infinity included, counts as 0 and is not moved into the
        // range. n is then 0 and no row is drawn.
        const double v = std::isfinite(raw) ? std::fmin(std::fmax(raw, low), high) : 0.0;
        const double n = std::trunc(v * scale);
        // Limits 100 and 101 with h 20 give a scale of 20 and the zero row 2020. The value 100.5
        // is 2010 rows long and starts at row 10, while 100 starts at row 20, just below the
        // graphic.
        const double top = n < 0 ? zero : zero - n;
        for (int row = 0; row < c.h; ++row) {
            for (int column = 0; column < c.w; ++column) {
                const double localRow = row - top;
                const long long localColumn = column - x;
                if (localRow < 0 || localRow >= std::fabs(n) || localColumn < 0 || localColumn >= c.barWidth)
                    continue;
                // A bar can be longer than the layout. With limits -1 and -0.5 and h 20, the value
                // -1 gives a scale of 40, the zero row -20 and 40 rows, so visible row 0 is
                // already row 20 of the bar. Such pixels are written as 0 and clear what an
                // earlier bar left there.
                const bool inLayout = localRow < c.h && localColumn < c.w;
                pixels[static_cast<std::size_t>(row * c.w + column)] =
                    inLayout ? sourcePixel(static_cast<int>(localColumn) % kSourceSide,
                                           static_cast<int>(localRow) % kSourceSide)
                             : 0u;
            }
        }
        x += static_cast<long long>(c.barWidth) + c.barSpacing;
    }
    return pixels;
}

std::vector<uint32_t> pixelsOf(const CPImage& image) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y));
    return pixels;
}

std::unique_ptr<ZGraphicBars> bars(const BarsCase& c, const std::string& image) {
    auto graphic = std::make_unique<ZGraphicBars>();
    graphic->setImage(image);
    graphic->setSize(ZSize(c.w, c.h));
    graphic->setMinValue(c.minValue);
    graphic->setMaxValue(c.maxValue);
    graphic->setBarWidth(c.barWidth);
    graphic->setBarSpacing(c.barSpacing);
    graphic->values() = c.values;
    return graphic;
}

TEST(ZGraphicBars, BarsStandOnAndHangBelowTheZeroRow) {
    CachedFixture source("BarsSource", kSourceSide, kSourceSide, sourcePixel);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<BarsCase> cases = {
        // Zero row 10: 0.5 gives rows 5..9, -0.5 rows 10..14, 2 is limited to 1 (rows 0..9).
        {"half up, half down, over the top", 30, 20, -1, 1, 8, 2, {0.5f, -0.5f, 2.0f}},
        {"three bars fit in 25 pixels", 25, 20, -1, 1, 8, 2, {1, 1, 1, 1, 1}},
        {"values that are not finite", 40, 20, -1, 1, 8, 2, {nan, inf, -inf, 0.3f}},
        {"bars 0 to 1 from the bottom", 20, 16, 0, 1, 3, 1, {0.1f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"overlapping bars", 12, 20, -1, 1, 8, -10, {0.5f, 0.5f, 1.0f}},
        {"stepping left off the graphic", 12, 20, -1, 1, 8, -12, {0.5f, 1.0f, 1.0f, -1.0f}},
        {"bars wider than the graphic", 12, 20, -1, 1, INT_MAX, 2, {0.5f, 1.0f}},
        {"no width", 12, 20, -1, 1, 0, 2, {0.5f, 1.0f}},
        {"negative width", 12, 20, -1, 1, -4, 2, {0.5f, 1.0f}},
        {"inverted range", 30, 20, 1, -1, 8, 2, {0.5f, -0.5f}},
        // A narrow range far from 0 puts the zero row far below the graphic.
        {"range 100 to 101", 40, 20, 100, 101, 8, 2, {101, 100.5f, 100, 99}},
        {"range -1 to -0.5", 30, 20, -1, -0.5f, 8, 2, {-1, -0.75f}},
        {"nearly equal limits", 20, 20, 1, 1.0001f, 8, 2, {1.0001f, 1.00005f}},
    };
    for (const BarsCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto graphic = bars(c, source.name);
        CPImage* image = graphic->getImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width(), c.w);
        ASSERT_EQ(image->height(), c.h);
        EXPECT_EQ(pixelsOf(*image), referenceBars(c));
    }
}

TEST(ZGraphicBars, SpecificRowsOfTheFirstCase) {
    CachedFixture source("BarsSource", kSourceSide, kSourceSide, sourcePixel);
    // Fixed numbers beside the reference, so that a mistake made in both calculations would still
    // show.
    auto graphic = bars({"", 30, 20, -1, 1, 8, 2, {0.5f, -0.5f, 2.0f}}, source.name);
    CPImage* image = graphic->getImage();
    ASSERT_NE(image, nullptr);
    // A row counts as lit when its alpha is not 0. The bars start at columns 0, 10 and 20 and are
    // 8 wide, so 17 is the last column of the second bar, while 8 and 28 lie beside the bars.
    auto litRows = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < 20; ++y)
            if (image->pixel(x, y) >> 24)
                rows.push_back(y);
        return rows;
    };
    EXPECT_EQ(litRows(0), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(litRows(17), (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(litRows(20).size(), 10u);
    EXPECT_EQ(litRows(28), std::vector<int>());
    EXPECT_EQ(litRows(8), std::vector<int>()) << "the spacing stays clear";
    EXPECT_EQ(image->pixel(3, 5), sourcePixel(3, 0)) << "each bar starts at the layout's corner";
}

TEST(ZGraphicBars, NothingWithoutASourceOrARange) {
    CachedFixture source("BarsSource", kSourceSide, kSourceSide, sourcePixel);
    ZGraphicBars none;
    none.setSize(ZSize(20, 20));
    none.values() = {0.5f};
    CPImage target;
    EXPECT_FALSE(none.render(&target, nullptr));
    // Equal limits leave no scale, and there is no image at all. A graphic without values does get
    // an image, with its 20 x 20 pixels clear.
    auto flat = bars({"", 20, 20, 0.5f, 0.5f, 8, 2, {0.5f}}, source.name);
    EXPECT_EQ(flat->getImage(), nullptr);
    auto empty = bars({"", 20, 20, -1, 1, 8, 2, {}}, source.name);
    ASSERT_NE(empty->getImage(), nullptr);
    EXPECT_EQ(alphaOf(*empty->getImage()), std::vector<int>(400, 0));
}

TEST(ZGraphicBars, NinePartsForTheWholeGraphic) {
    // Cuts 2 on every side of a 30 x 20 graphic: a bar of the full height shows the source's
    // bottom border in its last two rows, a shorter bar only the layout's top rows.
    CachedFixture source("BarsSource", kSourceSide, kSourceSide, sourcePixel);
    // The nine parts are laid out once for the whole graphic, and a bar shows that layout from its
    // top. Layout row 18 is the first of the two border rows, source row 28. The half bar starts
    // at row 10, so graphic row 19 is layout row 9, far from the border.
    auto graphic = bars({"", 30, 20, 0, 1, 8, 2, {1.0f, 0.5f}}, source.name);
    graphic->setCuts(2, 2, 2, 2);
    CPImage* image = graphic->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(3, 0), sourcePixel(3, 0));
    EXPECT_EQ(image->pixel(3, 18), sourcePixel(3, 28)) << "bottom border";
    EXPECT_EQ(image->pixel(3, 17), sourcePixel(3, 2 + (17 - 2) % 26)) << "the centre repeats";
    EXPECT_EQ(image->pixel(13, 10), sourcePixel(3, 0)) << "the second bar from the corner";
    EXPECT_EQ(image->pixel(13, 19), sourcePixel(3, 9));
}

TEST(ZGraphicBars, ColouredBarByBar) {
    CachedFixture white("BarsWhite", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    ZGraphicBars graphic;
    // MaxValue keeps its default of 1, so the scale is 4: the bars are 4 and 2 rows high and start
    // at columns 0 and 4. The fill style turns white into red with 254 in both alpha and red.
    ASSERT_TRUE(loadLayout(graphic, "<ZGraphicBars Image=\"BarsWhite\" MinValue=\"0\" BarWidth=\"3\" BarSpacing=\"1\">"
                                    "<Size width=\"8\" height=\"4\"/><BarValue Value=\"1\"/><BarValue Value=\"0.5\"/>"
                                    "<ZFSColor R=\"255\" G=\"0\" B=\"0\"/></ZGraphicBars>"));
    CPImage* image = graphic.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(0, 2), 0xFEFE0000u);
    EXPECT_EQ(image->pixel(5, 3), 0xFEFE0000u);
    EXPECT_EQ(image->pixel(5, 1), 0u) << "above the second bar";
    EXPECT_EQ(image->pixel(3, 3), 0u) << "between the bars";
}

TEST(ZGraphicBars, LayoutRoundTrip) {
    ZGraphicBars graphic;
    // The hexadecimal spacing reads as 3, and the BarValue without an attribute reads as 0.
    ASSERT_TRUE(loadLayout(graphic, "<ZGraphicBars Name=\"LeftBar\" MinValue=\"-60\" MaxValue=\"6\" BarWidth=\"4\" "
                                    "BarSpacing=\"0x3\" SizeFromImage=\"True\" DrawCenterCenter=\"False\">"
                                    "<Size width=\"30\" height=\"66\"/><BarValue Value=\"-12.5\"/><BarValue/>"
                                    "<BarValue Value=\"3\"/><BumpCuts left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/>"
                                    "</ZGraphicBars>"));
    EXPECT_EQ(graphic.minValue(), -60.0f);
    EXPECT_EQ(graphic.maxValue(), 6.0f);
    EXPECT_EQ(graphic.barWidth(), 4);
    EXPECT_EQ(graphic.barSpacing(), 3);
    EXPECT_EQ(graphic.values(), (std::vector<float>{-12.5f, 0.0f, 3.0f}));
    EXPECT_EQ(graphic.cuts(), ZRect(1, 2, 3, 4));
    EXPECT_FALSE(graphic.sizeFromImage()) << "the image attributes are not read";
    EXPECT_EQ(graphic.drawFlags(), ZGraphicResizeBump::kAllParts);

    const std::string text = writtenLayout(graphic);
    EXPECT_NE(text.find("BarWidth=\"4\" BarSpacing=\"3\" MinValue=\"-60\" MaxValue=\"6\""), std::string::npos)
        << text;
    EXPECT_EQ(text.find("SizeFromImage"), std::string::npos) << text;
    EXPECT_EQ(text.find("DrawCenterCenter"), std::string::npos) << text;
    // The tabs and line breaks are part of the search, so the three values must stand directly one
    // after another and in their order.
    const std::size_t values =
        text.find("<BarValue Value=\"-12.5\"/>\n\t<BarValue Value=\"0\"/>\n\t<BarValue Value=\"3\"/>");
    const std::size_t size = text.find("<Size ");
    const std::size_t cuts = text.find("<BumpCuts left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"/>");
    ASSERT_NE(values, std::string::npos) << text;
    ASSERT_NE(cuts, std::string::npos) << text;
    EXPECT_LT(values, size) << "the values before the base children";
    EXPECT_LT(size, cuts);

    // Text that was written and read again must come out the same, so what is written survives a
    // load.
    ZGraphicBars again;
    ASSERT_TRUE(loadLayout(again, text));
    EXPECT_EQ(writtenLayout(again), text);

    ZGraphicBars plain;
    const std::string plainText = writtenLayout(plain);
    EXPECT_NE(plainText.find("BarWidth=\"8\" BarSpacing=\"2\" MinValue=\"-1\" MaxValue=\"1\""), std::string::npos)
        << "always written: " << plainText;
}

TEST(ZGraphicBars, OwnKeyAndCopies) {
    CachedFixture source("BarsSource", kSourceSide, kSourceSide, sourcePixel);
    auto graphic = bars({"", 30, 20, -2, 2, 5, 1, {1.0f, -1.0f}}, source.name);
    graphic->setCuts(1, 1, 1, 1);
    auto other = bars({"", 30, 20, -2, 2, 5, 1, {1.0f, -1.0f}}, source.name);
    // rfind from position 0 can match at the start alone, which makes this a test for a prefix.
    EXPECT_EQ(imageKeyOf(*graphic).rfind("ZGraphicBars:", 0), 0u);
    EXPECT_NE(imageKeyOf(*graphic), imageKeyOf(*other)) << "bars never share an image";
    std::unique_ptr<ZGraphicBase> copy(graphic->clone());
    auto* copied = dynamic_cast<ZGraphicBars*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->values(), graphic->values());
    EXPECT_EQ(copied->minValue(), -2.0f);
    EXPECT_EQ(copied->barWidth(), 5);
    EXPECT_EQ(copied->barSpacing(), 1);
    EXPECT_EQ(copied->cuts(), ZRect(1, 1, 1, 1));
    ASSERT_NE(copied->getImage(), nullptr);
    EXPECT_EQ(pixelsOf(*copied->getImage()), pixelsOf(*graphic->getImage()));

    // New values show once the owner released the image.
    CPImage* before = graphic->getImage();
    // With limits -2 and 2 the scale is 5, so the first bar grows from 5 rows to 10. The rendered
    // image is kept, and getImage returns the old one until releaseRenderedImage is called.
    graphic->values()[0] = 2.0f;
    EXPECT_EQ(graphic->getImage(), before);
    graphic->releaseRenderedImage();
    ASSERT_NE(graphic->getImage(), nullptr);
    // The copy has its own list of values and still shows 1.0 in its first bar.
    EXPECT_NE(pixelsOf(*graphic->getImage()), pixelsOf(*copied->getImage()));

    graphic->setMinValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(graphic->minValue(), 0.0f);
}

} // namespace

namespace {

TEST(ZGraphicBars, AnySettingsAgreeWithTheReference) {
    // Random sizes, limits, bar geometry and values, ordinary and extreme, against the
    // reference; the sanitizer build checks that no canvas or copy leaves its bitmap.
    CachedFixture source("BarsSource", kSourceSide, kSourceSide, sourcePixel);
    // The fixed seed brings a failing round back on the next run.
    std::mt19937 random(61219);
    const float inf = std::numeric_limits<float>::infinity();
    // The moduli 10, 9 and 7 below are the lengths of these tables and have to change with them.
    const float limits[] = {-1.0f, 1.0f, 0.0f, 6.0f, -60.0f, 100.0f, 101.0f, 1e-30f, -1e30f, 1e30f};
    const float values[] = {0.0f, 0.5f, -0.5f, 2.0f, 1e30f, -1e30f, inf, -inf, std::nanf("")};
    const int widths[] = {8, 1, 0, -3, 40, INT_MAX, INT_MIN};
    const int spacings[] = {2, 0, -8, -1, 5, INT_MAX, INT_MIN};
    std::uniform_int_distribution<int> side(0, 50);
    int drawn = 0;
    for (int round = 0; round < 400; ++round) {
        // Entries in braces are evaluated from left to right, so the draws have a fixed order. A
        // side may be 0, which leads to an empty target.
        BarsCase c{"", side(random), side(random), limits[random() % 10], limits[random() % 10],
                   widths[random() % 7], spacings[random() % 7], {}};
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            c.values.push_back(random() % 2 ? values[random() % 9]
                                            : std::uniform_real_distribution<float>(-120.0f, 120.0f)(random));
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << c.w << " x " << c.h << ", " << c.minValue
                                        << ".." << c.maxValue << ", bars " << c.barWidth << " + " << c.barSpacing);
        auto graphic = bars(c, source.name);
        CPImage target;
        const bool rendered = graphic->render(&target, graphic->sourceImage());
        // Equal limits are the case in which render must return false. Those rounds end below,
        // before the reference would divide by 0.
        ASSERT_EQ(rendered, c.minValue != c.maxValue);
        if (!rendered || target.bitmap()->isEmpty())
            continue;
        const std::vector<uint32_t> pixels = pixelsOf(target);
        ASSERT_EQ(pixels, referenceBars(c));
        // Counts the rounds in which at least one pixel is not clear. Blank images alone would
        // pass the comparison above, and the final check on the count rules that out.
        drawn += pixels != std::vector<uint32_t>(pixels.size(), 0u);
    }
    EXPECT_GT(drawn, 40);
}

} // namespace
