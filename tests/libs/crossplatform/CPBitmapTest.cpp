/*
 * Checks how bitmaps are stored as blocks, read back, copied and resized. A block is four magic
 * bytes, a byte-order byte, a class name with its length, then the data of that class; for a plain
 * bitmap that is width, height and the pixels. The helpers build such blocks by hand or through
 * writeBlock, and readBytes turns them into a bitmap or null, where null means the block was
 * refused. Copies share one counted pixel block until one of them writes, so the tests compare
 * pixel pointers as well as pixel values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPBitmap.h"
#include "TestFolder.h"

namespace {
using Bytes = std::vector<unsigned char>;

// Shifts pick the bytes, so the result does not depend on the host: 0x11223344 gives 44 33 22 11,
// or 11 22 33 44 with bigEndian.
void put32(Bytes& b, unsigned int v, bool bigEndian = false) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

void putText(Bytes& b, const std::string& s, bool bigEndian = false) {
    put32(b, static_cast<unsigned int>(s.size()), bigEndian);
    b.insert(b.end(), s.begin(), s.end());
}

// A block head: magic, byte-order byte, class name.
Bytes head(const std::string& className, unsigned char order = 0, const char* magic = "QKBM") {
    Bytes b(magic, magic + 4);
    b.push_back(order);
    // The order byte covers the name's length too, so order 1 needs that word high byte first.
    putText(b, className, order == 1);
    return b;
}

std::unique_ptr<CPBitmap> readBytes(const Bytes& b) {
    CPMemBinaryInputStream in(b.data(), static_cast<int>(b.size()));
    return std::unique_ptr<CPBitmap>(readBitmapBlock(in));
}

Bytes writeBlock(const CPBitmap& bitmap) {
    CPMemBinaryOutputStream out;
    // An ASSERT macro would not compile here, because it returns without a value.
    EXPECT_TRUE(bitmap.writeBlock(out));
    const unsigned char* d = out.memFile()->data();
    return Bytes(d, d + out.memFile()->size());
}

// Each pixel is the seed plus its index times a step, so neighbours differ and a second call with
// the same arguments rebuilds the pixels for comparison. With width 3 and seed 7, pixel (1, 1) has
// index 4 and is 0x040C1423.
CPBitmap makeBitmap(int w, int h, unsigned int seed) {
    CPBitmap b;
    b.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, seed + static_cast<unsigned int>(y * w + x) * 0x01030507u);
    return b;
}
} // namespace

TEST(Bitmap, SavedTwoByOneBlockHasTheGoldenBytes) {
    TestFolder folder;
    CPBitmap b;
    b.resize(2, 1);
    b.setPixel(0, 0, 0xFF102030u);
    b.setPixel(1, 0, 0x80A0B0C0u);
    ASSERT_TRUE(b.saveFile(folder.file("two.ZIMG")));
    std::string file = folder.read("two.ZIMG");
    // A head of 17 bytes, two size words and two pixels make 33. Words are low byte first, so
    // 0xFF102030 is stored as 30 20 10 FF.
    const unsigned char golden[] = {'Q', 'K', 'B', 'M', 0,    8,    0,    0,    0,    'C',  'P',
                                    'B', 'i', 't', 'm', 'a',  'p',  2,    0,    0,    0,    1,
                                    0,   0,   0,   0x30, 0x20, 0x10, 0xFF, 0xC0, 0xB0, 0xA0, 0x80};
    ASSERT_EQ(file.size(), 33u);
    EXPECT_EQ(0, std::memcmp(file.data(), golden, sizeof golden));

    std::unique_ptr<CPBitmap> back(loadBitmapFile(folder.file("two.ZIMG")));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->className(), "CPBitmap");
    ASSERT_EQ(back->width(), 2);
    ASSERT_EQ(back->height(), 1);
    EXPECT_EQ(back->pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(back->pixel(1, 0), 0x80A0B0C0u);
}

TEST(Bitmap, ByteOrderOneReadsEveryWordReversed) {
    Bytes b = head("CPBitmap", 1);
    put32(b, 2, true);
    put32(b, 2, true);
    const unsigned int px[4] = {0x11223344u, 0xAABBCCDDu, 0x01020304u, 0xFFFFFF00u};
    for (unsigned int p : px)
        put32(b, p, true);
    std::unique_ptr<CPBitmap> bm = readBytes(b);
    ASSERT_TRUE(bm);
    ASSERT_EQ(bm->width(), 2);
    ASSERT_EQ(bm->height(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bm->pixel(i % 2, i / 2), px[i]);
}

TEST(Bitmap, BlocksThatDoNotRead) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes good = head("CPBitmap");
    put32(good, 1);
    put32(good, 1);
    put32(good, 0xFFFFFFFFu);
    // The whole block must read first, or the cut ones below could fail for another reason. Its
    // head ends at byte 17, the width at 21, the height at 25 and the one pixel at 29.
    ASSERT_TRUE(readBytes(good));

    std::vector<Case> cases;
    cases.push_back({"unknown class", head("CPBitmapX")});
    put32(cases.back().bytes, 0);
    put32(cases.back().bytes, 0);
    cases.push_back({"other magic", head("CPBitmap", 0, "RIFF")});
    put32(cases.back().bytes, 0);
    put32(cases.back().bytes, 0);
    cases.push_back({"empty", Bytes()});
    cases.push_back({"magic cut short", Bytes(good.begin(), good.begin() + 3)});
    cases.push_back({"no byte-order byte", Bytes(good.begin(), good.begin() + 4)});
    cases.push_back({"class name cut", Bytes(good.begin(), good.begin() + 12)});
    cases.push_back({"no sizes", Bytes(good.begin(), good.begin() + 17)});
    cases.push_back({"width cut", Bytes(good.begin(), good.begin() + 19)});
    cases.push_back({"height cut", Bytes(good.begin(), good.begin() + 23)});
    cases.push_back({"pixels cut", Bytes(good.begin(), good.end() - 1)});
    Bytes huge = head("CPBitmap");
    put32(huge, 0x7FFFFFFFu);
    put32(huge, 0x7FFFFFFFu);
    cases.push_back({"pixel bytes past INT_MAX", huge});
    Bytes more = head("CPBitmap");
    put32(more, 100);
    put32(more, 100);
    put32(more, 0);
    cases.push_back({"more pixels than remain", more});
    for (const Case& c : cases)
        EXPECT_FALSE(readBytes(c.bytes)) << c.what;
}

TEST(Bitmap, SizesThatAreNotPositiveReadNoPixels) {
    // Read as int, 0xFFFFFFFF is -1, and -1 times -1 is a positive 1, so a test of the product
    // alone would let that pair through. Unlike a cut block, these give a bitmap, though an empty
    // one.
    const unsigned int sizes[][2] = {{0, 5}, {5, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x80000000u, 2}, {3, 0x80000000u}};
    for (const auto& s : sizes) {
        Bytes b = head("CPBitmap");
        put32(b, s[0]);
        put32(b, s[1]);
        std::unique_ptr<CPBitmap> bm = readBytes(b);
        ASSERT_TRUE(bm) << s[0] << "x" << s[1];
        EXPECT_TRUE(bm->isEmpty());
        EXPECT_EQ(bm->width(), 0);
        EXPECT_EQ(bm->height(), 0);
    }
}

TEST(Bitmap, CloneSharesPixelsUntilWritten) {
    CPBitmap a = makeBitmap(3, 2, 7);
    std::unique_ptr<CPBitmap> b(a.clone());
    EXPECT_EQ(a.pixels(), b->pixels());
    EXPECT_EQ(a.pixelData()->refCount, 2);
    // fill has to give b its own block first, which drops the count of a's block back to 1.
    b->fill(0x12345678u);
    EXPECT_NE(a.pixels(), b->pixels());
    EXPECT_EQ(a.pixelData()->refCount, 1);
    EXPECT_EQ(a.pixel(1, 1), makeBitmap(3, 2, 7).pixel(1, 1));
    EXPECT_EQ(b->pixel(1, 1), 0x12345678u);

    CPBitmap c(a);
    c.setPixel(0, 0, 1);
    EXPECT_NE(a.pixel(0, 0), 1u);
    CPBitmap d(a);
    d.writablePixels()[0] = 2;
    EXPECT_NE(a.pixel(0, 0), 2u);
    EXPECT_EQ(a.pixelData()->refCount, 1);
    // A block of one owner is written in place.
    const unsigned int* before = a.pixels();
    a.fill(0);
    EXPECT_EQ(a.pixels(), before);
}

TEST(Bitmap, ResizeRefusesSizesBelowOneAndPastIntMax) {
    // 65536 times 65536 is 2 to the 32nd, which wraps to 0 in 32 bits. The bitmap starts at 2 by
    // 2, so a refused size must empty it, not keep the old pixels.
    const int sizes[][2] = {{0, 3}, {3, 0}, {-1, 4}, {65536, 65536}, {0x7FFFFFFF, 2}};
    for (const auto& s : sizes) {
        CPBitmap b = makeBitmap(2, 2, 1);
        b.resize(s[0], s[1]);
        EXPECT_TRUE(b.isEmpty()) << s[0] << "x" << s[1];
        EXPECT_EQ(b.width(), 0);
    }
    CPBitmap b;
    b.resize(4, 3);
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(b.height(), 3);
}

TEST(Bitmap, PixelOutsideTheBitmapAsserts) {
    CPBitmap b = makeBitmap(2, 2, 0);
    EXPECT_DEATH(b.pixel(2, 0), "x>=0 && x<width\\(\\) && y>=0 && y<height\\(\\)");
    EXPECT_DEATH(b.setPixel(0, -1, 0), "CPBitmap");
}

TEST(Bitmap, ClassIdentity) {
    CPBitmap b;
    CPAnimationBitmap a;
    EXPECT_TRUE(b.isKindOf("CPBitmap"));
    EXPECT_FALSE(b.isKindOf("CPAnimationBitmap"));
    EXPECT_TRUE(a.isKindOf("CPBitmap"));
    EXPECT_TRUE(a.isKindOf("CPAnimationBitmap"));
    EXPECT_FALSE(a.isKindOf("cpbitmap"));
    EXPECT_EQ(b.asAnimationBitmap(), nullptr);
    EXPECT_EQ(a.asAnimationBitmap(), &a);
    std::unique_ptr<CPBitmap> made(bitmapClassFactory().create("CPAnimationBitmap"));
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->className(), "CPAnimationBitmap");
    EXPECT_FALSE(bitmapClassFactory().create("CPAnimation"));
}

namespace {
CPAnimationBitmap makeAnimation(int frames) {
    CPAnimationBitmap a;
    // Frame i is 1 + i rows high, so the height alone tells which frame is shown.
    for (int i = 0; i < frames; ++i)
        a.frames().push_back(makeBitmap(2, 1 + i, static_cast<unsigned int>(100 * i)).clone());
    // Set after the frames are in place, because an index without a frame leaves the bitmap empty.
    a.setCurrentFrame(0);
    return a;
}
} // namespace

TEST(AnimationBitmap, CloneKeepsFramesAndTheCurrentOne) {
    CPAnimationBitmap a = makeAnimation(3);
    a.setCurrentFrame(1);
    EXPECT_EQ(a.pixels(), a.frames()[1]->pixels());
    std::unique_ptr<CPBitmap> c(a.clone());
    CPAnimationBitmap* ca = c->asAnimationBitmap();
    ASSERT_TRUE(ca);
    EXPECT_EQ(ca->frames().size(), 3u);
    EXPECT_EQ(ca->currentFrame(), 1);
    EXPECT_EQ(ca->height(), 2);
    EXPECT_EQ(ca->pixel(1, 1), a.frames()[1]->pixel(1, 1));
    // Writing through the animation bitmap leaves its frame alone.
    a.fill(0);
    // Pixel (0, 0) of frame 1 is its seed, 100, so it would be 0 if fill had reached the frame.
    EXPECT_NE(a.frames()[1]->pixel(0, 0), 0u);
    a.setCurrentFrame(3);
    EXPECT_TRUE(a.isEmpty());
    a.setCurrentFrame(-1);
    EXPECT_TRUE(a.isEmpty());
}

TEST(AnimationBitmap, RoundTripShowsTheFrameOfTheCurrentIndex) {
    CPAnimationBitmap a = makeAnimation(3);
    Bytes bytes = writeBlock(a);
    std::unique_ptr<CPBitmap> back = readBytes(bytes);
    ASSERT_TRUE(back);
    CPAnimationBitmap* ab = back->asAnimationBitmap();
    ASSERT_TRUE(ab);
    ASSERT_EQ(ab->frames().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CPBitmap* f = ab->frames()[static_cast<std::size_t>(i)];
        ASSERT_EQ(f->height(), 1 + i);
        EXPECT_EQ(f->pixel(1, i), a.frames()[static_cast<std::size_t>(i)]->pixel(1, i));
    }
    EXPECT_EQ(ab->height(), 1);

    CPAnimationBitmap target;
    // The index is set before there are frames; read keeps it and then shows frame 2, which has 3
    // rows.
    target.setCurrentFrame(2);
    CPMemBinaryInputStream in(bytes.data(), static_cast<int>(bytes.size()));
    // read starts after the head, so the magic, order byte, name length and the 17 letters of the
    // class name are skipped by hand.
    char skip[4 + 1 + 4 + 17];
    ASSERT_EQ(in.readBytes(skip, sizeof skip), static_cast<int>(sizeof skip));
    ASSERT_TRUE(target.read(in));
    EXPECT_EQ(target.height(), 3);
}

TEST(AnimationBitmap, DamagedFramesEmptyTheBitmap) {
    CPAnimationBitmap a = makeAnimation(2);
    Bytes bytes = writeBlock(a);
    Bytes cut(bytes.begin(), bytes.end() - 2);
    EXPECT_FALSE(readBytes(cut));
    Bytes unknown = head("CPAnimationBitmap");
    put32(unknown, 1);
    putText(unknown, "Nothing");
    EXPECT_FALSE(readBytes(unknown));
    Bytes manyFrames = head("CPAnimationBitmap");
    put32(manyFrames, 0xFFFFFFFFu);
    putText(manyFrames, "CPBitmap");
    put32(manyFrames, 0);
    put32(manyFrames, 0);
    EXPECT_FALSE(readBytes(manyFrames));
}

TEST(AnimationBitmap, NestingIsLimited) {
    // The head is level 1, and each turn adds a frame count of 1 and the class name of the next
    // level; the closing 0 gives the innermost bitmap no frames. nested(1) is thus a head and a 0.
    auto nested = [](int levels) {
        Bytes b = head("CPAnimationBitmap");
        for (int i = 1; i < levels; ++i) {
            put32(b, 1);
            putText(b, "CPAnimationBitmap");
        }
        put32(b, 0);
        return b;
    };
    EXPECT_TRUE(readBytes(nested(CPAnimationBitmap::kMaxNesting)));
    EXPECT_FALSE(readBytes(nested(CPAnimationBitmap::kMaxNesting + 1)));
    EXPECT_FALSE(readBytes(nested(100000)));
}
