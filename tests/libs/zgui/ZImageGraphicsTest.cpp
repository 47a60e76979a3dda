/*
 * Checks image graphics against source pictures with known pixels, mostly by mapping a result
 * pixel back to the source pixel it must equal. A CachedFixture puts a picture into the image
 * cache under a name, a layout or setter refers to that name, and getImage builds the result. The
 * fixture is declared before the graphics that use it, so it is destroyed after them. Cache keys
 * and written layouts are checked beside the pixels.
 */
#include "CPBitmap.h"
#include "CPImage.h"
#include "XMLOutputSink.h"
#include "ZBlurImage.h"
#include "ZGraphicAnimation.h"
#include "ZGraphicImage.h"
#include "ZGraphicResizable.h"
#include "ZGraphicResizeBump.h"
#include "ZGraphicTestSupport.h"
#include "ZLayoutWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

// The sink is read while the writer still exists, so writeObject must have handed over the whole
// text when it returns.
std::string written(ZGUIObject& object) {
    StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    object.writeObject(writer);
    return sink.text;
}

// Every pixel different: opaque, red = x, green = y.
uint32_t gridPixel(int x, int y) {
    // Pixel (2, 3) gives 0xFF020300. Both coordinates must stay below 256, or x would run into the
    // alpha byte and y into the red one.
    return 0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8);
}

// Cuts of 10 on every side split a 30 x 30 source into nine parts of 10 x 10. The extra text lands
// inside the start tag, so it must consist of attributes.
std::string bumpLayout(const std::string& image, int w, int h, const std::string& extra = std::string()) {
    return "<ZGraphicResizeBump Image=\"" + image + "\" " + extra + "><Size width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\"/><BumpCuts left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>"
           "</ZGraphicResizeBump>";
}

TEST(ZGraphicResizeBump, SameSizeReproducesTheSource) {
    CachedFixture source("BumpGrid", 30, 30, gridPixel);
    ZGraphicResizeBump bump;
    ASSERT_TRUE(loadLayout(bump, bumpLayout(source.name, 30, 30)));
    CPImage* image = bump.getImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(image->pixel(x, y), gridPixel(x, y)) << x << "," << y;
}

// 60 - 2 x 10 leaves 40 columns, which source columns 10 to 19 fill four times; 35 - 2 x 10 leaves
// 15 rows, one and a half repeats. So x = 25 shows column 15, and x = 50 shows column 20, where
// the right part begins.
TEST(ZGraphicResizeBump, WiderRepeatsTheInnerColumns) {
    CachedFixture source("BumpGrid", 30, 30, gridPixel);
    ZGraphicResizeBump bump;
    ASSERT_TRUE(loadLayout(bump, bumpLayout(source.name, 60, 35)));
    CPImage* image = bump.getImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 60);
    ASSERT_EQ(image->height(), 35);
    // Naive reference: corners kept, inner columns and rows repeated from the cut onward.
    auto column = [](int x) { return x < 10 ? x : x >= 50 ? x - 30 : 10 + (x - 10) % 10; };
    auto row = [](int y) { return y < 10 ? y : y >= 25 ? y - 5 : 10 + (y - 10) % 10; };
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(image->pixel(x, y), gridPixel(column(x), row(y))) << x << "," << y;
    EXPECT_EQ(imageKeyOf(bump), "ZGraphicResizeBump:BumpGrid(ZFillStyle:65536,65536):60,35");
}

// The right part keeps its 10 columns and starts at 15 - 10 = 5, which leaves only columns 0 to 4
// of the left part. So x = 4 shows source column 4 and x = 5 shows column 20.
TEST(ZGraphicResizeBump, NarrowerThanItsCutsDrawsTheInnerPartOnce) {
    CachedFixture source("BumpGrid", 30, 30, gridPixel);
    ZGraphicResizeBump bump;
    ASSERT_TRUE(loadLayout(bump, bumpLayout(source.name, 15, 30)));
    CPImage* image = bump.getImage();
    ASSERT_NE(image, nullptr);
    for (int x = 0; x < 15; ++x)
        EXPECT_EQ(image->pixel(x, 0), gridPixel(x < 5 ? x : x + 15, 0)) << x;
}

TEST(ZGraphicResizeBump, DrawFlagsLeavePartsOut) {
    CachedFixture source("BumpGrid", 30, 30, gridPixel);
    ZGraphicResizeBump bump;
    ASSERT_TRUE(loadLayout(bump, bumpLayout(source.name, 30, 30, "DrawCenterCenter=\"False\" DrawTopRight=\"false\"")));
    // Three bits in each hex digit make nine, one for each part, and 0x777 draws them all.
    // Clearing 0x20 for the centre and 0x4 for the top right leaves 0x753.
    EXPECT_EQ(bump.drawFlags(), 0x777 & ~0x20 & ~0x4);
    CPImage* image = bump.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(15, 15), 0u);
    EXPECT_EQ(image->pixel(25, 5), 0u);
    EXPECT_EQ(image->pixel(5, 5), gridPixel(5, 5));
    const std::string text = written(bump);
    // A cleared flag is written, while a set one such as DrawTopLeft is left out.
    EXPECT_NE(text.find("DrawCenterCenter=\"False\""), std::string::npos) << text;
    EXPECT_EQ(text.find("DrawTopLeft"), std::string::npos) << text;
    EXPECT_NE(text.find("<BumpCuts left=\"10\" top=\"10\" right=\"10\" bottom=\"10\""), std::string::npos) << text;
    // The same source at the same size drawn whole is another image, not the cached hollow one.
    ZGraphicResizeBump whole;
    // Both graphics agree in source, size and cuts, so the key has to differ by the draw flags, or
    // this one would be given the hollow image.
    ASSERT_TRUE(loadLayout(whole, bumpLayout(source.name, 30, 30)));
    EXPECT_NE(imageKeyOf(whole), imageKeyOf(bump));
    ASSERT_NE(whole.getImage(), nullptr);
    EXPECT_EQ(whole.getImage()->pixel(15, 15), gridPixel(15, 15));
}

// Without BumpCuts the whole 3 x 2 source is the inner part, so the seven columns show source
// columns 0 1 2 0 1 2 0.
TEST(ZGraphicResizeBump, ZeroCutsTileTheWholeSourceAndOutOfRangeCutsAreLimited) {
    CachedFixture source("BumpSmall", 3, 2, gridPixel);
    ZGraphicResizeBump bump;
    ASSERT_TRUE(loadLayout(bump, "<ZGraphicResizeBump Image=\"BumpSmall\"><Size width=\"7\" height=\"5\"/>"
                                 "</ZGraphicResizeBump>"));
    CPImage* image = bump.getImage();
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(image->pixel(x, y), gridPixel(x % 3, y % 2));
    ZGraphicResizeBump wild;
    ASSERT_TRUE(loadLayout(wild, "<ZGraphicResizeBump Image=\"BumpSmall\"><Size width=\"7\" height=\"5\"/>"
                                 "<BumpCuts left=\"-5\" top=\"99999999\" right=\"0x7fffffff\" bottom=\"2\"/>"
                                 "</ZGraphicResizeBump>"));
    // Each cut is limited to the range 0 to 16384: -5 becomes 0, 99999999 and the hexadecimal
    // 0x7fffffff become 16384, and 2 stays.
    EXPECT_EQ(wild.cuts(), ZRect(0, 16384, 16384, 2));
    EXPECT_NE(wild.getImage(), nullptr) << "cuts larger than the source draw what lies inside it";
}

// The blur adds its radius on each side: 20 + 2 x 3 = 26 and 10 + 2 x 3 = 16. The shape then
// covers columns 3 to 22 and rows 3 to 12, so (13, 8) lies inside it and (1, 8) in the margin.
TEST(ZBlurImage, BlursTheAlphaAndCutsItUnderTheShape) {
    CachedFixture source("BlurSource", 20, 10, [](int, int) { return 0xFFFFFFFFu; });
    ZBlurImage blur;
    ASSERT_TRUE(loadLayout(blur, "<ZBlurImage Image=\"BlurSource\" Blur=\"3\" DrawCenterCenter=\"False\">"
                                 "<Size width=\"20\" height=\"10\"/></ZBlurImage>"));
    EXPECT_EQ(blur.drawFlags(), 0x777) << "a blur image reads no Draw flags";
    CPImage* image = blur.getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 26);
    EXPECT_EQ(image->height(), 16);
    EXPECT_EQ(blur.size(), ZSize(26, 16)) << "a blur image always takes its image's size";
    EXPECT_EQ(image->pixel(13, 8), 0u) << "AlphaMask clears the blur under opaque pixels";
    const uint32_t halo = image->pixel(1, 8) >> 24;
    EXPECT_GT(halo, 0u);
    EXPECT_LT(halo, 255u);
    EXPECT_EQ(imageKeyOf(blur), "ZBlurImage:BlurSource(ZFillStyle:65536,65536):26,16:3,1");

    ZBlurImage unmasked;
    ASSERT_TRUE(loadLayout(unmasked, "<ZBlurImage Image=\"BlurSource\" Blur=\"3\" AlphaMask=\"False\">"
                                     "<Size width=\"20\" height=\"10\"/></ZBlurImage>"));
    image = unmasked.getImage();
    ASSERT_NE(image, nullptr);
    // The nearest edge of the shape, row 12, is four rows away, more than the radius, so the blur
    // window meets only opaque pixels here.
    EXPECT_EQ(image->pixel(13, 8) >> 24, 255u);
    const std::string text = written(unmasked);
    EXPECT_NE(text.find("Blur=\"3\""), std::string::npos) << text;
    EXPECT_NE(text.find("AlphaMask=\"False\""), std::string::npos) << text;
}

// The window is 2 x 2, so the dot's alpha gives 255 / 4 = 63, rounded down, in four pixels. An
// even window has no centre: the dot, at (2, 2) in the result, spreads over columns 1 and 2 of
// rows 1 and 2.
TEST(ZBlurImage, SmallBlurPixelForPixel) {
    CachedFixture source("BlurDot", 3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0xFFFFFFFFu : 0u; });
    ZBlurImage blur;
    blur.setBlur(1);
    // With the mask on, the pixel under the opaque dot would be cleared and only three of the four
    // would remain.
    blur.setAlphaMask(false);
    blur.setSize(ZSize(3, 3));
    blur.setImage(source.name);
    CPImage* image = blur.getImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 5);
    ASSERT_EQ(image->height(), 5);
    // A box window of twice the radius, the dot spread evenly over it.
    EXPECT_EQ(alphaOf(*image), (std::vector<int>{0, 0, 0, 0, 0, 0, 63, 63, 0, 0, 0, 63, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A radius out of range is limited and the load still succeeds. Twice the largest int, as needed
// to widen the image, would overflow.
TEST(ZBlurImage, RadiusFromLayoutsIsLimited) {
    ZBlurImage blur;
    ASSERT_TRUE(loadLayout(blur, "<ZBlurImage Blur=\"2147483647\"/>"));
    EXPECT_EQ(blur.blur(), ZBlurImage::kMaxBlur);
    ASSERT_TRUE(loadLayout(blur, "<ZBlurImage Blur=\"-4\"/>"));
    EXPECT_EQ(blur.blur(), 0);
    EXPECT_EQ(blur.getImage(), nullptr) << "no source, no image";
}

// Alpha 0x80 (128) is a miss and 0x81 (129) a hit. The point (2, 0) lies just outside, since a
// width of 2 ends at column 1.
TEST(ZGraphicImage, HitOnlyWhereMoreThanHalfOpaque) {
    CachedFixture source("HitSource", 2, 1, [](int x, int) { return x == 0 ? 0x80FFFFFFu : 0x81FFFFFFu; });
    ZGraphicImage image;
    image.setImage(source.name);
    EXPECT_EQ(image.size(), ZSize(2, 1));
    EXPECT_EQ(image.hitSelf(ZPoint(0, 0)), nullptr);
    EXPECT_EQ(image.hitSelf(ZPoint(1, 0)), &image);
    EXPECT_EQ(image.hitSelf(ZPoint(2, 0)), nullptr);
}

TEST(ZGraphicImage, SizeRulesPerClass) {
    struct Row {
        std::unique_ptr<ZGraphicImage> graphic;
        // What a new object holds, as against byDefault, which applies when an element without
        // SizeFromImage is loaded. ZGraphicResizable therefore goes from false to true through a
        // load.
        bool afterConstruction;
        bool byDefault;
    };
    Row rows[] = {
        {std::make_unique<ZGraphicImage>(), true, true},
        {std::make_unique<ZGraphicResizeBump>(), false, false},
        {std::make_unique<ZBlurImage>(), true, false},
        {std::make_unique<ZGraphicResizable>(), false, true},
        {std::make_unique<ZGraphicAnimation>(), true, true},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.graphic->className());
        EXPECT_EQ(row.graphic->sizeFromImage(), row.afterConstruction);
        EXPECT_EQ(row.graphic->defaultSizeFromImage(), row.byDefault);
        // Cloning through the base pointer has to keep the concrete class and the current flag,
        // not fall back to the class default.
        std::unique_ptr<ZGraphicBase> copy(row.graphic->clone());
        EXPECT_EQ(copy->sizeFromImage(), row.afterConstruction);
        EXPECT_STREQ(copy->className(), row.graphic->className());
    }
    ZGraphicResizable resizable;
    ASSERT_TRUE(loadLayout(resizable, "<ZGraphicResizable Mode=\"MAX\"/>"));
    EXPECT_EQ(resizable.mode(), ZGraphicResizable::kMax);
    EXPECT_TRUE(resizable.sizeFromImage()) << "the element without the attribute takes the default";
    EXPECT_NE(written(resizable).find("<ZGraphicResizable Mode=\"Max\""), std::string::npos) << written(resizable);
    // The object is still in Max mode from the load above: an unknown name sets kFree instead of
    // keeping the old mode, and kFree is not written.
    ASSERT_TRUE(loadLayout(resizable, "<ZGraphicResizable Mode=\"wide\" SizeFromImage=\"False\"/>"));
    EXPECT_EQ(resizable.mode(), ZGraphicResizable::kFree);
    EXPECT_EQ(written(resizable).find("Mode"), std::string::npos);
    EXPECT_NE(written(resizable).find("SizeFromImage=\"False\""), std::string::npos);
}

TEST(ZGraphicAnimation, ShowsTheActiveFrame) {
    CPAnimationBitmap strip;
    for (uint32_t i = 0; i < 3; ++i) {
        auto* frame = new CPBitmap();
        frame->resize(2, 2);
        // Blue holds the frame number, so a single pixel tells which frame is shown.
        frame->fill(0xFF000000u | i);
        strip.frames().push_back(frame);
    }
    CPImage film;
    film.setBitmap(strip);
    CachedFixture source("FilmStrip", film);
    struct Case {
        int frame;
        bool shown;
    };
    // Valid frames are 0 to 2. For -1 and 3 the layout loads and the strip still counts three
    // frames, but there is no image.
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{-1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.frame);
        ZGraphicAnimation animation;
        ASSERT_TRUE(loadLayout(animation, "<ZGraphicAnimation Image=\"FilmStrip\" ActiveFrame=\"" +
                                              std::to_string(c.frame) + "\" SplitFrame=\"8\"/>"));
        EXPECT_EQ(animation.frameCount(), 3);
        EXPECT_EQ(animation.splitFrame(), 8);
        CPImage* image = animation.getImage();
        if (!c.shown) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixel(1, 1), 0xFF000000u | static_cast<uint32_t>(c.frame));
        EXPECT_EQ(animation.size(), ZSize(2, 2));
        // The frame number in the key keeps the frames of one strip apart.
        EXPECT_EQ(imageKeyOf(animation), "ZGraphicAnimation:FilmStrip(ZFillStyle:65536,65536):" + std::to_string(c.frame));
        const std::string text = written(animation);
        EXPECT_NE(text.find("ActiveFrame=\"" + std::to_string(c.frame) + "\" SplitFrame=\"8\""), std::string::npos)
            << text;
    }
    CachedFixture plain("PlainFrame", 2, 2, gridPixel);
    ZGraphicAnimation notAStrip;
    notAStrip.setImage(plain.name);
    EXPECT_EQ(notAStrip.getImage(), nullptr);
}

TEST(ZGraphicBase, CyclicImageReferencesResolveToNothing) {
    CachedFixture source("RefSource", 4, 4, gridPixel);
    ZGraphicImage root;
    auto* a = new ZBlurImage(&root, "a");
    auto* b = new ZGraphicImage(&root, "b");
    // From a, "../b" goes up to root and down to the sibling b, which refers back to a. Both are
    // asked, so resolving has to end from either start.
    a->setImageReference("../b");
    b->setImageReference("../a");
    EXPECT_EQ(a->getImage(), nullptr);
    EXPECT_EQ(b->getImage(), nullptr);
    // Clearing the reference breaks the circle. The null that a returned before must not stick: it
    // now finds the 4 x 4 source through b, and a blur of 1 makes it 4 + 2 x 1 = 6 wide.
    b->setImageReference("");
    b->setImage(source.name);
    a->setBlur(1);
    CPImage* blurred = a->getImage();
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->width(), 6) << "a referenced image is blurred as it stands";
}

} // namespace
