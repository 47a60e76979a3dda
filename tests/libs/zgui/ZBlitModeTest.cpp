/*
 * Checks the pixel arithmetic of the blit modes and the clipping and tiling of the draw context
 * that runs them. Modes are created by the class factory from an XML element's name and then read
 * their attributes from it. A blit request ties together source image, mode and destination, and
 * the context applies it to its target within the current clip. Small images with distinct pixel
 * values make the result readable as exact colours or short strings. Rectangles use inclusive
 * edges throughout.
 */
#include "CPImage.h"
#include "XMLElement.h"
#include "ZBlitModes.h"
#include "ZGUIClassFactory.h"
#include "ZDrawContext.h"
#include "ZGUITestNodes.h"
#include "ZImageKeyBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The text is taken by its length, so the result does not depend on a terminator in the buffer.
std::string keyOf(const ZBlitMode& mode) {
    ZImageKeyBuffer key;
    mode.appendImageKey(key);
    return std::string(key.text, static_cast<std::size_t>(key.length));
}

std::unique_ptr<ZBlitMode> modeFrom(const std::string& element) {
    std::unique_ptr<ZBlitMode> mode;
    withElement(element, [&](XML::Element& e) {
        mode.reset(dynamic_cast<ZBlitMode*>(ZGUIObject::sClassFactory.create(e.name())));
        // ASSERT_NE needs a function returning void, which the lambda is. A failure leaves only
        // the lambda, and modeFrom then returns null.
        ASSERT_NE(mode, nullptr);
        mode->readObject(e);
    });
    return mode;
}

// One pixel of source over one pixel of target.
uint32_t blitOne(ZBlitMode& mode, uint32_t source, uint32_t target) {
    CPImage s(1, 1, source);
    CPImage t(1, 1, target);
    // Only source and mode are set: the request's defaults already cover the single pixel at (0,
    // 0).
    ZBlitRequest r;
    r.source = &s;
    r.mode = &mode;
    ZDrawContext dc(&t);
    dc.blit(r);
    return t.pixel(0, 0);
}

struct PixelRow {
    const char* element;
    uint32_t source;
    uint32_t target;
    uint32_t expected;
};

TEST(ZBlitMode, PixelRules) {
    // Pixels have alpha in the top byte. Blending scales by alpha / 256 and drops the fraction:
    // 0xC8 at alpha 0x80 over black gives 0x64. Full alpha copies the source exactly. ZBMAlphaCut
    // clears the target when alpha reaches the threshold, but ZBMAlphaCopy copies only when alpha
    // is above it, so 200 against 200 leaves the target. A source multiplier of 0.5 turns alpha
    // 255 into 127, and 0xC8 into 0x63; a multiplier of 4 is capped at full alpha.
    const PixelRow rows[] = {
        {"<ZBMCopy/>", 0x12345678u, 0xFFFFFFFFu, 0x12345678u},
        {"<ZBMAlphaBlend/>", 0x80C86400u, 0xFF000000u, 0xFF643200u},
        {"<ZBMAlphaBlend/>", 0x00FFFFFFu, 0x11223344u, 0x11223344u},
        {"<ZBMAlphaBlend/>", 0xFF010203u, 0x11223344u, 0xFF010203u},
        {"<ZBMAlphaBlend/>", 0x40FFFFFFu, 0x00000000u, 0x403F3F3Fu},
        {"<ZBMAlphaCut Threshold=\"128\"/>", 0x7FFFFFFFu, 0xFF123456u, 0xFF123456u},
        {"<ZBMAlphaCut Threshold=\"128\"/>", 0x80000000u, 0xFF123456u, 0x00000000u},
        {"<ZBMAlphaCut/>", 0xFE000000u, 0xFF123456u, 0xFF123456u},
        {"<ZBMAlphaCopy/>", 0x01ABCDEFu, 0xFF123456u, 0x01ABCDEFu},
        {"<ZBMAlphaCopy/>", 0x00ABCDEFu, 0xFF123456u, 0xFF123456u},
        {"<ZBMAlphaCopy Threshold=\"200\"/>", 0xC8ABCDEFu, 0xFF123456u, 0xFF123456u},
        {"<ZBMHardLight/>", 0xFF808080u, 0x80405060u, 0x80405060u},
        {"<ZBMHardLight/>", 0xFFFF0000u, 0xFF101010u, 0xFF8E0000u},
        {"<ZBMHardLight/>", 0x00FF0000u, 0xFF101010u, 0xFF101010u},
        {"<ZBMMultiply Intensity=\"256\"/>", 0xFFFFFFFFu, 0xFF804020u, 0xFF7F3F1Fu},
        {"<ZBMMultiply/>", 0xFF808080u, 0xFF804020u, 0xFF804020u},
        {"<ZBMWeightedAlphaBlend SourceAlphaMultiplier=\"0.5\"/>", 0xFFC86400u, 0xFF000000u, 0xFF633100u},
        {"<ZBMWeightedAlphaBlend SourceAlphaMultiplier=\"0\"/>", 0xFFC86400u, 0xFF000000u, 0xFF000000u},
        {"<ZBMWeightedAlphaBlend SourceAlphaMultiplier=\"4\"/>", 0x80C86400u, 0xFF000000u, 0x80C86400u},
    };
    for (const PixelRow& row : rows) {
        SCOPED_TRACE(row.element);
        std::unique_ptr<ZBlitMode> mode = modeFrom(row.element);
        const uint32_t out = blitOne(*mode, row.source, row.target);
        EXPECT_EQ(out, row.expected) << std::hex << out;
    }
}

TEST(ZBlitMode, KeysFactorsAndDefaults) {
    // A key is the class name, followed by a colon and the parameters for modes that have any.
    // Defaults are spelled out too, so differently configured modes get different keys.
    EXPECT_EQ(keyOf(*modeFrom("<ZBMCopy/>")), "ZBMCopy");
    EXPECT_EQ(keyOf(*modeFrom("<ZBMAlphaBlend/>")), "ZBMAlphaBlend");
    EXPECT_EQ(keyOf(*modeFrom("<ZBMAlphaCut/>")), "ZBMAlphaCut:255");
    EXPECT_EQ(keyOf(*modeFrom("<ZBMAlphaCopy Threshold=\"-3\"/>")), "ZBMAlphaCopy:-3");
    EXPECT_EQ(keyOf(*modeFrom("<ZBMHardLight Threshold=\"0\" Intensity=\"7\"/>")), "ZBMHardLight:0,7");
    EXPECT_EQ(keyOf(*modeFrom("<ZBMMultiply/>")), "ZBMMultiply:512");
    EXPECT_EQ(keyOf(*modeFrom("<ZBMWeightedAlphaBlend DestAlphaMultiplier=\"0.25\"/>")),
              "ZBMWeightedAlphaBlend:1,0.25");
    std::unique_ptr<ZBlitMode> hard = modeFrom("<ZBMHardLight Threshold=\"255\"/>");
    EXPECT_EQ(hard->threshold(), 255);
    EXPECT_EQ(hard->intensity(), 128);
    // The smallest int is written as a difference because 2147483648 does not fit an int literal.
    hard->setThreshold(-2147483647 - 1); // no division by zero, no overflow
    EXPECT_EQ(modeFrom("<ZBMCopy/>")->threshold(), 0);
    std::unique_ptr<ZBlitMode> cut = modeFrom("<ZBMAlphaCut Threshold=\"9\"/>");
    // The element is read into a mode that already holds 9, which a fresh object could not show.
    withElement("<ZBMAlphaCut/>", [&](XML::Element& e) { cut->readObject(e); });
    EXPECT_EQ(cut->threshold(), 255) << "an absent attribute resets the field";
    std::unique_ptr<ZBlitMode> copy(cut->clone());
    EXPECT_EQ(copy->threshold(), 255);
    // The clone starts with its own single reference and does not take over a count from the
    // original.
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_FALSE(modeFrom("<ZBMAlphaBlend/>")->shouldWrite());
    EXPECT_TRUE(modeFrom("<ZBMMultiply/>")->shouldWrite());
}

// A 4 x 1 source 0xA0..0xA3 placed into an 8 x 3 target of zeros.
struct BlitFixture {
    CPImage source{4, 1, 0};
    CPImage target{8, 3, 0};
    ZBMCopy copy;
    // The values start at 0xA0 so that no source pixel is 0, which marks an untouched target
    // pixel.
    BlitFixture() {
        for (int x = 0; x < 4; ++x)
            source.bitmap()->setPixel(x, 0, 0xA0u + static_cast<uint32_t>(x));
    }
    // The request points into the fixture, so it must not outlive it. Width and height keep their
    // defaults, which cover the whole source.
    ZBlitRequest request(int dstX, int dstY) {
        ZBlitRequest r;
        r.source = &source;
        r.mode = &copy;
        r.dstX = dstX;
        r.dstY = dstY;
        return r;
    }
    // Shows a target row as text: the digit is the source column that landed there, and a dot is a
    // pixel still 0.
    std::string row(int y) const {
        std::string out;
        for (int x = 0; x < 8; ++x) {
            const uint32_t p = target.pixel(x, y);
            out += p ? static_cast<char>('0' + (p - 0xA0u)) : '.';
        }
        return out;
    }
};

TEST(ZDrawContext, BlitsAreClippedToImagesAndClip) {
    BlitFixture f;
    ZDrawContext whole(&f.target);
    EXPECT_EQ(whole.area, ZRect(0, 0, 7, 2));
    // Two columns fall off the left edge, so drawing has to begin at source column 2 rather than
    // shift the image.
    ZBlitRequest r = f.request(-2, 0);
    whole.blit(r);
    EXPECT_EQ(f.row(0), "23......");
    r = f.request(6, 1);
    whole.blit(r);
    EXPECT_EQ(f.row(1), "......01");
    ZDrawContext child(whole, ZRect(2, 2, 5, 2));
    // The clip is given in the child's own coordinates. Columns 1 to 2 of a child that starts at x
    // 2 are target columns 3 to 4, which receive source pixels 1 and 2.
    child.narrowClip(ZRect(1, 0, 2, 0));
    r = f.request(0, 0);
    child.blit(r);
    EXPECT_EQ(f.row(2), "...12...");
    ZDrawContext outside(whole, ZRect(20, 20, 30, 30));
    EXPECT_TRUE(outside.clipIsEmpty());
    r = f.request(0, 0);
    outside.blit(r);
    ZDrawContext off(whole, ZRect(2, 0, 5, 0), false);
    EXPECT_EQ(off.clip, ZRect(2, 0, 5, 0));
}

TEST(ZDrawContext, TiledBlitsKeepTheirPhase) {
    BlitFixture f;
    ZDrawContext whole(&f.target);
    ZDrawContext child(whole, ZRect(0, 0, 7, 2));
    // The pattern is anchored at the destination x of 0, not at the clip: column 3 shows source
    // pixel 3, and the next tile starts at column 4.
    child.narrowClip(ZRect(3, 0, 7, 0));
    ZBlitRequest r = f.request(0, 0);
    r.dstWidth = 10;
    r.dstHeight = 1;
    child.blitTiled(r);
    EXPECT_EQ(f.row(0), "...30123");
    ZBlitRequest empty = f.request(0, 1);
    // A tile without width could never fill the 8 columns, so the call has to return without
    // drawing.
    empty.width = 0;
    empty.dstWidth = 8;
    whole.blitTiled(empty);
    EXPECT_EQ(f.row(1), "........");
    ZBlitRequest two = f.request(0, 2);
    // Only source columns 1 and 2 form the tile. Seven columns hold three and a half tiles, and
    // the eighth stays untouched.
    two.srcX = 1;
    two.width = 2;
    two.dstWidth = 7;
    whole.blitTiled(two);
    EXPECT_EQ(f.row(2), "1212121.");
}

TEST(ZDrawContext, TenPixelTileStartingThreeLeftOfTheClip) {
    CPImage tile(10, 1, 0);
    for (int x = 0; x < 10; ++x)
        tile.bitmap()->setPixel(x, 0, 0xFF000000u + static_cast<uint32_t>(x));
    CPImage target(20, 1, 0);
    ZBMCopy copy;
    ZDrawContext dc(&target);
    dc.narrowClip(ZRect(3, 0, 19, 0));
    ZBlitRequest r;
    r.source = &tile;
    r.mode = &copy;
    r.dstWidth = 20;
    dc.blitTiled(r);
    // The pixel just left of the clip stays 0, although the tiled area starts at 0.
    EXPECT_EQ(target.pixel(2, 0), 0u);
    for (int x = 3; x < 20; ++x)
        EXPECT_EQ(target.pixel(x, 0), 0xFF000000u + static_cast<uint32_t>(x % 10)) << x;
}

TEST(ZDrawContext, RepaintFillsOnlyTheDirtyRectangle) {
    CPImage back(4, 3, 0xFF112233u);
    // Building a context with a rectangle has an effect at once: it sets the clip and fills that
    // area with the background colour. The pixels to the right and above keep their old value.
    ZDrawContext dc(&back, ZRect(1, 1, 2, 1));
    EXPECT_EQ(dc.clip, ZRect(1, 1, 2, 1));
    EXPECT_EQ(back.pixel(1, 1), 0x00d0d0d0u);
    EXPECT_EQ(back.pixel(2, 1), 0x00d0d0d0u);
    EXPECT_EQ(back.pixel(3, 1), 0xFF112233u);
    EXPECT_EQ(back.pixel(1, 0), 0xFF112233u);
}

} // namespace
