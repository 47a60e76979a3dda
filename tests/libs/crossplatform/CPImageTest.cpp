/*
 * Checks image operations against results worked out independently. oracleBlur recomputes the box
 * blur slowly from plain sums, and expectSamePixels compares that with CPImage::blurFrom and, once
 * the alpha is scaled, with shadowTo. Random sources use fixed seeds, so a failure repeats. The
 * remaining tests cover tinting, clipping, shared pixels, loading and the named image cache. That
 * cache outlives a single test, so a test that acquires entries releases them before it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPImage.h"
#include "TestFolder.h"

namespace {
// The box blur written straight from its definition, one channel and one pixel at a time, with
// no running sums and exact integers.
CPBitmap oracleBlur(const CPBitmap& src, int radius, int mask) {
    // The window is twice the radius, cut to the source size; 64 bits hold the doubling of even
    // the largest int. The output grows by one window in each direction: a 10x10 source with
    // radius 2 has windows of 4 and gives 14x14.
    const std::int64_t w = src.width(), h = src.height();
    const std::int64_t twice = 2 * static_cast<std::int64_t>(radius);
    const std::int64_t wX = std::min(twice, w), wY = std::min(twice, h);
    // Half the horizontal window is the shift of the source columns in the output. For a window of
    // 0 the divisor becomes 1 to avoid a division by zero; the sums are then empty and the result
    // is 0.
    const std::int64_t r = wX / 2, dX = wX ? wX : 1, dY = wY ? wY : 1;
    const std::int64_t W2 = w + wX, H2 = h + wY;
    // Everything outside the source reads as 0, which makes the edges fade out. k picks the byte,
    // from 0 for the lowest to 3 for alpha.
    auto channel = [&](std::int64_t x, std::int64_t y, int k) -> std::int64_t {
        if (x < 0 || x >= w || y < 0 || y >= h)
            return 0;
        return (src.pixel(static_cast<int>(x), static_cast<int>(y)) >> (8 * k)) & 0xFF;
    };
    // Sums the wY source rows ending at y, yet divides by the horizontal window; the horizontal
    // pass then divides by the vertical one. Both divisions cut off fractions, so swapping them
    // would change some results, and the tests compare exactly.
    auto vertical = [&](std::int64_t X, std::int64_t y, int k) -> std::int64_t {
        if (X < r || X >= r + w || X >= W2)
            return 0;
        std::int64_t s = 0;
        for (std::int64_t Y = y - wY + 1; Y <= y; ++Y)
            s += channel(X - r, Y, k);
        return s / dX;
    };
    CPBitmap out;
    out.resize(static_cast<int>(W2), static_cast<int>(H2));
    for (std::int64_t y = 0; y < H2; ++y)
        for (std::int64_t x = 0; x < W2; ++x) {
            unsigned int pixel = 0;
            for (int k = 0; k < 4; ++k) {
                // A channel missing from the mask resets the whole pixel to 0xFF, dropping lower
                // channels already added, so the order of k matters. Mask 8 leaves 0x0000FF below
                // the blurred alpha; mask 1 adds channel 0 and loses it again when k is 1.
                if (!(mask & (1 << k))) {
                    pixel = 0x000000FF;
                    continue;
                }
                std::int64_t s = 0;
                // This covers 2 * r columns, one fewer than wX when wX is odd. For a source 1
                // pixel wide r is 0, the loop never runs, and the channels in the mask come out as
                // 0.
                for (std::int64_t X = x - r + 1; X <= x + r; ++X)
                    if (X >= 0 && X < W2)
                        s += vertical(X, y, k);
                std::int64_t value = s / dY;
                EXPECT_LE(value, 255);
                // A value above 255 would carry into the next channel, hence the check before this
                // addition.
                pixel += static_cast<unsigned int>(value) << (8 * k);
            }
            out.setPixel(static_cast<int>(x), static_cast<int>(y), pixel);
        }
    return out;
}

CPImage randomImage(std::mt19937& rng, int w, int h) {
    CPImage image(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.bitmap()->setPixel(x, y, static_cast<unsigned int>(rng()));
    return image;
}

// Sizes are compared first, so pixel() is asked only for positions inside both bitmaps. A failed
// ASSERT leaves just this function: the caller goes on, and one differing pixel is reported
// instead of thousands.
void expectSamePixels(const CPBitmap& a, const CPBitmap& b, const std::string& what) {
    ASSERT_EQ(a.width(), b.width()) << what;
    ASSERT_EQ(a.height(), b.height()) << what;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << what << " at " << x << "," << y;
}
} // namespace

TEST(ImageBlur, WhiteSquareExample) {
    CPImage src(10, 10, 0xFFFFFFFFu);
    CPImage out;
    out.blurFrom(src, 2, 15);
    ASSERT_EQ(out.width(), 14);
    ASSERT_EQ(out.height(), 14);
    EXPECT_EQ(out.pixel(7, 7), 0xFFFFFFFFu);
    // Only one source pixel lies in this window: 255 / 4 = 63 after the vertical pass and 63 / 4 =
    // 15 after the horizontal one, hence 0x0F.
    EXPECT_EQ(out.pixel(0, 0), 0x0F0F0F0Fu);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(out.pixel(i, 13), 0u);
        EXPECT_EQ(out.pixel(13, i), 0u);
    }
    CPImage alpha;
    alpha.blurFrom(src, 2, 8);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            EXPECT_EQ(alpha.pixel(x, y) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(alpha.pixel(7, 7), 0xFF0000FFu);
}

TEST(ImageBlur, RadiusZeroAndNegative) {
    CPImage src(3, 4, 0x80402010u);
    CPImage out(1, 1, 0x12345678u);
    // A negative radius leaves the target as it was, size included.
    out.blurFrom(src, -1, 15);
    EXPECT_EQ(out.width(), 1);
    EXPECT_EQ(out.pixel(0, 0), 0x12345678u);
    // Radius 0 is not a copy: the target takes the size of the source, but the windows are empty
    // and the pixels are 0.
    out.blurFrom(src, 0, 15);
    ASSERT_EQ(out.width(), 3);
    ASSERT_EQ(out.height(), 4);
    EXPECT_EQ(out.pixel(2, 3), 0u);
}

TEST(ImageBlur, EmptySourceGivesAnEmptyImage) {
    CPImage empty;
    CPImage out(3, 3, 1);
    out.blurFrom(empty, 4, 15);
    EXPECT_EQ(out.width(), 0);
    EXPECT_EQ(out.height(), 0);
}

TEST(ImageBlur, MatchesTheOracleOnRandomSizes) {
    std::mt19937 rng(20261219);
    // The first seven rounds take these masks in turn, so they are covered whatever the generator
    // yields; later rounds mix 15, 8 and random masks.
    const int masks[] = {15, 8, 1, 6, 9, 14, 0};
    for (int round = 0; round < 160; ++round) {
        int w, h;
        // Sources one pixel wide, or one or two high, get rounds of their own because even small
        // radii have their window cut to the source there.
        switch (round % 4) {
        case 0: w = 1; h = 1 + static_cast<int>(rng() % 40); break;
        case 1: w = 1 + static_cast<int>(rng() % 40); h = 1 + static_cast<int>(rng() % 2); break;
        default: w = 1 + static_cast<int>(rng() % 24); h = 1 + static_cast<int>(rng() % 24);
        }
        int radius = static_cast<int>(rng() % 30);
        int mask = round < 7 ? masks[round] : (round % 3 == 0 ? 15 : round % 3 == 1 ? 8 : static_cast<int>(rng() % 16));
        CPImage src = randomImage(rng, w, h);
        CPImage out;
        out.blurFrom(src, radius, mask);
        std::string what = std::to_string(w) + "x" + std::to_string(h) + " r" + std::to_string(radius) + " m" +
                           std::to_string(mask);
        expectSamePixels(*out.bitmap(), oracleBlur(*src.bitmap(), radius, mask), what);
    }
}

TEST(ImageBlur, TallThinSourceKeepsChannelsApart) {
    // A 2-pixel-wide column blurred with a tall window: the vertical sums are far larger than a
    // channel byte before the horizontal pass divides them.
    CPImage src(2, 60, 0xFFFFFFFFu);
    CPImage out;
    out.blurFrom(src, 20, 15);
    expectSamePixels(*out.bitmap(), oracleBlur(*src.bitmap(), 20, 15), "2x60");
    // The windows are 2 columns and 40 rows, so a full column gives 40 * 255 / 2 = 5100. At x = 0
    // one source column is in reach, and 5100 / 40 = 127 or 0x7F; at x = 1 both are, which gives
    // 255.
    EXPECT_EQ(out.pixel(0, 40), 0x7F7F7F7Fu);
    EXPECT_EQ(out.pixel(1, 40), 0xFFFFFFFFu);
}

TEST(ImageBlur, HugeRadiusIsClampedBeforeDoubling) {
    CPImage src(5, 3, 0xFF00FF00u);
    CPImage out;
    // The windows are cut to 5 and 3, so the output is just 10x6. Doubling this radius in a 32-bit
    // int would overflow before the cut.
    out.blurFrom(src, 0x7FFFFFFF, 15);
    EXPECT_EQ(out.width(), 10);
    EXPECT_EQ(out.height(), 6);
    expectSamePixels(*out.bitmap(), oracleBlur(*src.bitmap(), 0x7FFFFFFF, 15), "huge radius");
}

TEST(ImageBlur, SelfAsSourceBlursTheOriginal) {
    std::mt19937 rng(7);
    CPImage image = randomImage(rng, 9, 6);
    // The expected result must be computed first, because the next call overwrites its own source.
    CPBitmap expected = oracleBlur(*image.bitmap(), 3, 15);
    image.blurFrom(image, 3, 15);
    expectSamePixels(*image.bitmap(), expected, "self");
}

TEST(ImageShadow, IsTheBlurredAlphaScaledInBlack) {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        int w = 1 + static_cast<int>(rng() % 20), h = 1 + static_cast<int>(rng() % 20);
        int radius = static_cast<int>(rng() % 12);
        float factor = static_cast<float>(rng() % 300) / 100.0f;
        CPImage src = randomImage(rng, w, h);
        CPBitmap expected = oracleBlur(*src.bitmap(), radius, 15);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                // The product is limited to 255 and its fraction cut off. Comparing as float first
                // keeps values too large for the integer type out of the cast.
                float a = static_cast<float>(expected.pixel(x, y) >> 24) * factor;
                unsigned int alpha = a >= 255.0f ? 255u : static_cast<unsigned int>(a);
                expected.setPixel(x, y, alpha << 24);
            }
        CPImage shadow;
        src.shadowTo(shadow, radius, factor);
        expectSamePixels(*shadow.bitmap(), expected, "shadow " + std::to_string(round));
        // Into itself: the same result.
        src.shadowTo(src, radius, factor);
        expectSamePixels(*src.bitmap(), expected, "shadow into itself " + std::to_string(round));
    }
}

TEST(ImageTint, ScalesAlphaWithinByteRange) {
    struct Case {
        unsigned int alpha;
        float factor;
        unsigned int expected;
    };
    // 200 * 2 is held at 255, 7 * 0.99 = 6.93 drops to 6, and a negative or NaN factor gives 0.
    // NaN fails ordinary range comparisons, and casting it to an integer is undefined, so it has
    // to be caught before the cast.
    const Case cases[] = {{200, 2.0f, 255}, {100, 2.0f, 200}, {100, 0.5f, 50}, {255, 1.0f, 255},
                          {100, -1.0f, 0},  {100, 1e30f, 255}, {7, 0.99f, 6},   {100, std::nanf(""), 0}};
    for (const Case& c : cases) {
        CPImage image(1, 1, (c.alpha << 24) | 0x123456u);
        image.tint(0xFFABCDEFu, c.factor);
        EXPECT_EQ(image.pixel(0, 0), (c.expected << 24) | 0xABCDEFu) << c.alpha << " x " << c.factor;
    }
}

TEST(ImageFillRect, ClipsOnAllSides) {
    struct Case {
        CPRect rect;
        std::vector<int> filled;
    };
    // Right and bottom edges are exclusive: -5 to 5 fills columns 0 to 4. A rectangle that is
    // empty, reversed or wholly outside fills nothing.
    const Case cases[] = {{{-5, 0, 5, 1}, {0, 1, 2, 3, 4}},
                          {{8, -3, 20, 9}, {8, 9}},
                          {{3, 0, 3, 1}, {}},
                          {{10, 0, 12, 1}, {}},
                          {{2, 1, 5, 2}, {}},
                          {{6, 0, 4, 1}, {}}};
    for (const Case& c : cases) {
        CPImage image(10, 1, 0);
        // This copy is made before the fill, so its zeros below show that writing to image leaves
        // other holders of the same pixels alone.
        CPImage shared(image);
        image.fillRect(c.rect, 0xFF00FF00u);
        for (int x = 0; x < 10; ++x) {
            bool in = std::find(c.filled.begin(), c.filled.end(), x) != c.filled.end();
            EXPECT_EQ(image.pixel(x, 0), in ? 0xFF00FF00u : 0u) << c.rect.left << ".." << c.rect.right << " x=" << x;
            EXPECT_EQ(shared.pixel(x, 0), 0u);
        }
    }
}

TEST(Image, CopiesShareUntilWrittenAndSetBitmapOfItsOwn) {
    CPImage a(4, 4, 0xFF0000FFu);
    a.setName("a");
    a.setPath("a.png");
    CPImage b(a);
    EXPECT_EQ(b.name(), "a");
    EXPECT_EQ(b.path(), "a.png");
    EXPECT_EQ(a.bitmap()->pixels(), b.bitmap()->pixels());
    b.fillRect({0, 0, 1, 1}, 0);
    EXPECT_EQ(a.pixel(0, 0), 0xFF0000FFu);
    // Assigning an image to itself, and below giving it its own bitmap, must keep the pixels;
    // letting go of the old ones before taking the new would lose them.
    b = b;
    EXPECT_EQ(b.pixel(0, 0), 0u);
    a.setBitmap(*a.bitmap());
    EXPECT_EQ(a.width(), 4);
    EXPECT_EQ(a.pixel(3, 3), 0xFF0000FFu);
    // Width times height is 2^32, which wraps to 0 in 32-bit arithmetic. Such a size has to give
    // an empty image.
    CPImage big(0x10000, 0x10000, 1);
    EXPECT_EQ(big.width(), 0);
}

TEST(Image, LoadKeepsTheBitmapWhenTheDataDoesNotRead) {
    TestFolder folder;
    CPImage source(3, 2, 0x11223344u);
    ASSERT_TRUE(source.bitmap()->saveFile(folder.file("ok.ZIMG")));
    folder.write("bad.ZIMG", "QKBM\0");
    CPImage image(1, 1, 5);
    EXPECT_FALSE(image.loadFile(folder.file("bad.ZIMG")));
    // The path is taken over even when loading fails; only the bitmap stays.
    EXPECT_EQ(image.path(), folder.file("bad.ZIMG"));
    EXPECT_EQ(image.width(), 1);
    EXPECT_FALSE(image.loadFile(folder.file("missing.ZIMG")));
    EXPECT_TRUE(image.loadFile(folder.file("ok.ZIMG")));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.pixel(2, 1), 0x11223344u);
    CPImage fromPath(folder.file("ok.ZIMG"));
    EXPECT_EQ(fromPath.height(), 2);
    CPImage fromBad(folder.file("bad.ZIMG"));
    EXPECT_EQ(fromBad.width(), 0);

    CPMemBinaryOutputStream out;
    ASSERT_TRUE(source.bitmap()->writeBlock(out));
    // The block lacks its last byte, so load must report failure and still leave the 3-pixel-wide
    // bitmap in place.
    CPMemBinaryInputStream in(out.memFile()->data(), out.memFile()->size() - 1);
    EXPECT_FALSE(image.load(in));
    EXPECT_EQ(image.width(), 3);
}

TEST(ImageCache, BuiltInImagesExistFromTheStart) {
    for (const char* name : {"#Cursor", "#SolidRect"}) {
        CPImage* image = CPImageCache::find(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->width(), 20);
        EXPECT_EQ(image->height(), 20);
        EXPECT_EQ(image->pixel(19, 19), 0xFFFFFFFFu);
    }
    EXPECT_EQ(CPImageCache::find(""), nullptr);
}

TEST(ImageCache, AcquireAndReleaseCountByName) {
    CPImage knob(2, 2, 1);
    knob.setName("Knob");
    // The cache returns an object of its own, not knob. A second call under the same name returns
    // the same pointer and raises the count to 2.
    CPImage* first = CPImageCache::acquire(knob);
    CPImage* second = CPImageCache::acquire(knob);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, &knob);
    EXPECT_EQ(CPImageCache::referenceCount("Knob"), 2);
    // Another object of the same name counts the entry down.
    CPImage other;
    other.setName("Knob");
    EXPECT_EQ(CPImageCache::release(&other), nullptr);
    EXPECT_EQ(CPImageCache::find("Knob"), first);
    // The count goes from 1 to 0 and the entry leaves the cache. Releasing the name once more, or
    // a null pointer, changes nothing.
    CPImageCache::release(first);
    EXPECT_EQ(CPImageCache::find("Knob"), nullptr);
    CPImageCache::release(&other);
    CPImageCache::release(nullptr);
    EXPECT_EQ(CPImageCache::referenceCount("Knob"), 0);

    // This call also renames knob itself, so its former name is gone afterwards.
    CPImage* viaImage = knob.acquireCached("KnobToo");
    EXPECT_EQ(knob.name(), "KnobToo");
    EXPECT_EQ(CPImageCache::find("KnobToo"), viaImage);
    CPImageCache::release(viaImage);
}

TEST(ImageCache, UniqueNamesAndPaths) {
    std::string name;
    // An empty name becomes "image" only while nothing is cached under that name, so this relies
    // on earlier tests having released theirs.
    CPImageCache::makeUniqueName(name);
    EXPECT_EQ(name, "image");
    CPImage a, b;
    CPImage* ca = a.acquireCached("image");
    CPImage* cb = b.acquireCached("image_1");
    name.clear();
    CPImageCache::makeUniqueName(name);
    EXPECT_EQ(name, "image_2");
    // The suffix goes onto the whole name, even one that already ends in a number: image_1 becomes
    // image_1_1, not image_2.
    name = "image_1";
    CPImageCache::makeUniqueName(name);
    EXPECT_EQ(name, "image_1_1");

    // An image already cached under the name keeps it; a pathless one gets a free path.
    std::string own = "image";
    ca->makeUniqueNameAndPath(own);
    EXPECT_EQ(own, "image");
    EXPECT_EQ(ca->path(), "image.png");
    std::string next = "image";
    CPImage fresh;
    fresh.makeUniqueNameAndPath(next);
    EXPECT_EQ(next, "image_2");
    EXPECT_EQ(fresh.path(), "image_2.png");
    // Names and paths are checked separately: no image is cached as "shared", but the path
    // shared.png now belongs to cb, so the third image's path gets a suffix.
    cb->setPath("shared.png");
    CPImage third;
    std::string shared = "shared";
    third.makeUniqueNameAndPath(shared);
    EXPECT_EQ(third.path(), "shared_1.png");
    EXPECT_EQ(CPImageCache::findByPath("shared.png"), cb);
    EXPECT_EQ(CPImageCache::findByPath("nothing.png"), nullptr);
    CPImageCache::release(ca);
    CPImageCache::release(cb);
}
