/*
 * Checks how image graphics are keyed, cached, referenced, clipped and hit. Source name and fill
 * style go into a text key, and graphics with equal keys share one image in CPImageCache, so the
 * tests watch pixels as well as reference counts. The cache outlives a single test, which is why
 * image names differ from test to test. Each CachedImage is declared ahead of the graphics that
 * use it, so reverse destruction releases the source last.
 */
#include "CPImage.h"
#include "ZBlitModes.h"
#include "ZDrawContext.h"
#include "ZFSColor.h"
#include "ZGUITestControls.h"
#include "ZImageKeyBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string keyOf(ZGraphicBase& g) {
    ZImageKeyBuffer key;
    g.appendImageKey(key);
    // An overflowed buffer lacks the pieces that did not fit, so a fixed marker stands in for its
    // misleading partial text.
    return key.overFlown() ? std::string("(overflow)") : std::string(key.text, static_cast<std::size_t>(key.length));
}

// A named source image cached for the test's life.
struct CachedImage {
    CachedImage(const std::string& n, int w, int h, uint32_t colour) : name(n) {
        // The local image ends with the constructor; the cache entry made under the name stays
        // until the destructor releases it.
        CPImage image(w, h, colour);
        image.acquireCached(name);
    }
    ~CachedImage() { CPImageCache::release(CPImageCache::find(name)); }
    std::string name;
};

TEST(ZImageKeyBuffer, NumbersAndOverflow) {
    ZImageKeyBuffer key;
    key.appendUnsigned(0);
    key.appendChar(' ');
    key.appendInt(-12);
    key.appendChar(' ');
    key.appendInt(-2147483647 - 1);
    key.appendChar(' ');
    key.appendUnsigned(4294967295u);
    key.appendChar(' ');
    key.appendDouble(0.25);
    EXPECT_STREQ(key.text, "0 -12 -2147483648 4294967295 0.25");
    ZImageKeyBuffer full;
    const std::string filler(1020, 'x');
    full.append(filler.data(), 1020);
    // 1020 + 4 = 1024 is one past the longest text, so the whole piece is refused and the length
    // stays 1020. Three more characters still fit, even after the overflow.
    full.append("abcd", 4);
    EXPECT_TRUE(full.overFlown());
    EXPECT_EQ(full.length, 1020);
    full.append("abc", 3);
    EXPECT_EQ(full.length, 1023);
    // An overflowed key is unequal even to itself, so cut-off keys can never match; reset clears
    // that state as well.
    EXPECT_FALSE(full.equals(full));
    full.reset();
    EXPECT_TRUE(full.equals(ZImageKeyBuffer()));
}

TEST(ZGraphicBase, EqualKeysShareOneRenderedImage) {
    CachedImage source("TestGraphicSource", 4, 3, 0xFFFFFFFFu);
    TestImageGraphic root;
    auto* a = new TestImageGraphic(&root, "a");
    auto* b = new TestImageGraphic(&root, "b");
    ZFSColor red(0xFFFF0000u);
    a->setFillStyle(red);
    b->setFillStyle(red);
    a->setImage("TestGraphicSource");
    b->setImage("TestGraphicSource");
    const std::string key = keyOf(*a);
    EXPECT_EQ(key, "TestImageGraphic:TestGraphicSource(ZFSColor:65536,65536:4294901760)");
    ASSERT_NE(a->renderedImage(), nullptr);
    EXPECT_EQ(a->renderedImage(), b->renderedImage());
    EXPECT_EQ(CPImageCache::referenceCount(key), 2);
    EXPECT_EQ(a->renders + b->renders, 1) << "rendered once";
    // White tinted with a full 0xFF channel comes out as 0xFE; without a fill colour it stays
    // 0xFF, as the overflow test shows.
    EXPECT_EQ(a->renderedImage()->pixel(3, 2), 0xFEFE0000u);

    // The colour is part of the key, so b moves to an image of its own, the shared count drops
    // from 2 to 1 and a stays red.
    b->setFillStyle(ZFSColor(0xFF0000FFu));
    b->getImage();
    EXPECT_NE(a->renderedImage(), b->renderedImage());
    EXPECT_EQ(CPImageCache::referenceCount(key), 1);
    EXPECT_EQ(a->renderedImage()->pixel(0, 0), 0xFEFE0000u);
    EXPECT_EQ(b->renderedImage()->pixel(0, 0), 0xFE0000FEu);
    root.releaseChildren();
    EXPECT_EQ(CPImageCache::referenceCount(key), 0);
}

TEST(ZGraphicBase, MissingSourcesRenderNothingAndLaterDeclarationsFillThePlaceholder) {
    TestImageGraphic g;
    // An unknown name puts an empty entry in the cache. Setting a bitmap on that entry later is
    // enough for g to render, with no second setImage.
    g.setImage("TestNotYetDeclared");
    EXPECT_EQ(g.renderedImage(), nullptr);
    ASSERT_NE(CPImageCache::find("TestNotYetDeclared"), nullptr);
    EXPECT_TRUE(CPImageCache::find("TestNotYetDeclared")->bitmap()->isEmpty());
    CPImageCache::find("TestNotYetDeclared")->setBitmap(*CPImage(2, 2, 0xFF00FF00u).bitmap());
    EXPECT_NE(g.getImage(), nullptr);
    g.setImage("");
    EXPECT_EQ(CPImageCache::find("TestNotYetDeclared"), nullptr);
}

TEST(ZGraphicBase, ImageReferencesTakeTheReferencedKeyAndImage) {
    CachedImage source("TestFrameSource", 2, 2, 0xFFFFFFFFu);
    TestImageGraphic root;
    auto* frame = new TestImageGraphic(&root, "Frame");
    frame->setImage("TestFrameSource");
    frame->setFillStyle(ZFSColor(0xFF00FF00u));
    auto* shadow = new TestImageGraphic(&root, "Shadow");
    // The path starts at shadow: up to the root, then down to Frame. Shadow's key nests frame's
    // whole key, so recolouring frame changes it too.
    shadow->setImageReference("../Frame");
    EXPECT_EQ(shadow->findByPath("../Frame"), frame);
    EXPECT_EQ(shadow->sourceKey(), keyOf(*frame));
    EXPECT_EQ(keyOf(*shadow), "TestImageGraphic:" + keyOf(*frame) + "(ZFillStyle:65536,65536)");
    ASSERT_NE(shadow->getImage(), nullptr);
    EXPECT_EQ(shadow->renderedImage()->pixel(0, 0), 0xFE00FE00u);

    std::unique_ptr<ZGraphicBase> copy(shadow->clone());
    EXPECT_EQ(copy->image(), keyOf(*frame)) << "a copy takes the referenced image as its own source";
}

TEST(ZGraphicBase, PathsAndCycles) {
    TestImageGraphic top;
    auto* group = new TestImageGraphic(&top, "Group");
    auto* values = new TestImageGraphic(group, "Values");
    auto* zero = new TestImageGraphic(values, "0");
    // A doubled slash is part of a name and does not split the path, while a/b asks for b inside
    // a. A leading slash starts at the top.
    auto* slash = new TestImageGraphic(values, "a//b");
    auto* shadow = new TestImageGraphic(&top, "shadow");
    EXPECT_EQ(shadow->findByPath("../Group/Values/0"), zero);
    EXPECT_EQ(zero->findByPath("/Group/Values"), values);
    EXPECT_EQ(values->findByPath("a//b"), slash);
    EXPECT_EQ(group->findByPath("Values/a//b"), slash);
    EXPECT_EQ(values->findByPath("a/b"), nullptr);
    EXPECT_EQ(shadow->findByPath("../Nothing/0"), nullptr);
    EXPECT_EQ(shadow->findByPath(""), nullptr);

    // Tracing and capture must be on before the second reference closes the loop, or the message
    // is missed. Building a key must still end despite the loop.
    setenv("ONDEVAR_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    zero->setImageReference("/shadow");
    shadow->setImageReference("../Group/Values/0");
    EXPECT_EQ(shadow->getImage(), nullptr);
    const std::string key = keyOf(*shadow);
    const std::string trace = testing::internal::GetCapturedStderr();
    unsetenv("ONDEVAR_TRACE");
    EXPECT_NE(trace.find("leads back to itself"), std::string::npos) << trace;
    EXPECT_NE(key.find("TestImageGraphic:TestImageGraphic:"), std::string::npos) << key;
}

TEST(ZGraphicBase, OverflowedKeysRenderPrivately) {
    // 1100 characters exceed the 1023 a key can hold, so g and twin each render their own image
    // although source and style match.
    const std::string longName(1100, 'n');
    CachedImage source(longName, 2, 1, 0xFFFFFFFFu);
    TestImageGraphic g;
    g.setImage(longName);
    EXPECT_EQ(keyOf(g), "(overflow)");
    ASSERT_NE(g.renderedImage(), nullptr);
    EXPECT_EQ(g.renderedImage()->pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_NE(CPImageCache::find(longName), g.renderedImage());
    TestImageGraphic twin;
    twin.setImage(longName);
    EXPECT_NE(twin.renderedImage(), g.renderedImage());
}

TEST(ZGraphicBase, PaintingHonoursClipNext) {
    CachedImage white("TestPaintWhite", 8, 8, 0xFFFFFFFFu);
    TestImageGraphic root;
    root.setSize(ZSize(8, 8));
    auto* handle = new ZGraphicBase(&root, "Handle");
    // Handle covers columns 2 to 4 (2 + 3 = 5 is excluded) and limits the sibling painted after it
    // to them.
    handle->setPosition(ZPoint(2, 0));
    handle->setSize(ZSize(3, 8));
    handle->setClipNext(true);
    auto* on = new TestImageGraphic(&root, "on");
    on->setSize(ZSize(8, 8));
    on->setFillStyle(ZFSColor(0xFF0000FFu));
    on->setImage("TestPaintWhite");
    on->setBlitMode(ZBMCopy());
    CPImage target(8, 8, 0xFF000000u);
    ZDrawContext dc(&target);
    root.paint(dc);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(target.pixel(x, 4), x >= 2 && x <= 4 ? 0xFE0000FEu : 0xFF000000u) << x;
    handle->hide();
    CPImage second(8, 8, 0xFF000000u);
    ZDrawContext dc2(&second);
    root.paint(dc2);
    EXPECT_EQ(second.pixel(7, 7), 0xFE0000FEu) << "a hidden ClipNext child narrows nothing";
}

TEST(ZGraphicBase, HitTestingOfGraphics) {
    ZGraphicBase root;
    root.setSize(ZSize(10, 10));
    auto* child = new ZGraphicBase(&root, "child");
    child->setPosition(ZPoint(2, 2));
    child->setSize(ZSize(3, 3));
    EXPECT_EQ(root.hitSelf(ZPoint(3, 3)), child);
    EXPECT_EQ(root.hitSelf(ZPoint(8, 8)), &root);
    EXPECT_EQ(root.hitSelf(ZPoint(10, 3)), nullptr);
    // An unselectable child lets the hit fall through to its parent; with the parent unselectable
    // too, nothing is hit.
    child->setMouseSelectable(false);
    EXPECT_EQ(root.hitTest(ZPoint(3, 3)), &root);
    root.setMouseSelectable(false);
    EXPECT_EQ(root.hitTest(ZPoint(3, 3)), nullptr);
}

} // namespace
