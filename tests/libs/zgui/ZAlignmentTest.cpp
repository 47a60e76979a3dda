/*
 * Checks how an alignment turns its rules, offsets and modes into the position and size of a node.
 * Rules come from a parsed ZAlignment element or from setters, and are applied through realign,
 * apply or applyToRect, whose result says whether the geometry changed. The reference is normally
 * the parent, but it can be a higher ancestor or a given rectangle. The test parent records
 * invalidated areas, which shows when a move asks for repainting.
 */
#include "XMLElement.h"
#include "ZAlignment.h"
#include "ZGUITestNodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two ZRect members only carry four numbers here: right and bottom hold width and height.
// Elsewhere in these tests a ZRect holds edges.
struct AlignRow {
    const char* name;
    const char* attributes; // of a ZAlignment element
    ZSize parent;
    ZRect start;            // x, y, width, height before
    ZRect expected;         // x, y, width, height after
    bool changed;
};

TEST(ZAlignment, PlacesElementsByTheirRules) {
    // Centring halves the free space and drops the fraction: (100 - 31) / 2 gives 34 and (10 - 31)
    // / 2 gives -10. A relative offset is a percentage of the parent's extent, so 25 of 200 is 50.
    // Offsets of 60 on both sides of 100 would leave -20, which becomes 0. Huge offsets and the
    // resulting width are held to 1 << 24, and nan counts as 0.
    const AlignRow rows[] = {
        {"justify with offsets", "AlignHJustify=\"True\" LeftOffset=\"5\" RightOffset=\"5\"", {100, 50},
         {0, 0, 10, 10}, {5, 0, 90, 10}, true},
        {"centre rounds toward zero", "AlignHCenter=\"True\"", {100, 50}, {0, 0, 31, 10}, {34, 0, 31, 10}, true},
        {"centre of a wider element", "AlignHCenter=\"True\"", {10, 50}, {0, 0, 31, 10}, {-10, 0, 31, 10}, true},
        {"right with offset", "AlignRight=\"True\" RightOffset=\"10\"", {100, 50}, {0, 0, 20, 10},
         {70, 0, 20, 10}, true},
        {"relative left", "AlignLeft=\"True\" LeftOffset=\"25\" LeftMode=\"Relative\"", {200, 50},
         {0, 0, 20, 10}, {50, 0, 20, 10}, true},
        {"relative mode ignores case", "AlignLeft=\"True\" LeftOffset=\"25\" LeftMode=\"rElAtIvE\"", {200, 50},
         {0, 0, 20, 10}, {50, 0, 20, 10}, true},
        {"relative right", "AlignHJustify=\"True\" RightOffset=\"10\" RightMode=\"Relative\"", {200, 50},
         {0, 0, 20, 10}, {0, 0, 180, 10}, true},
        {"negative width becomes 0", "AlignHJustify=\"True\" LeftOffset=\"60\" RightOffset=\"60\"", {100, 50},
         {0, 0, 20, 10}, {60, 0, 0, 10}, true},
        {"vertical justify and bottom", "AlignVJustify=\"True\" TopOffset=\"2\" BottomOffset=\"3\"", {100, 50},
         {0, 0, 20, 10}, {0, 2, 20, 45}, true},
        {"bottom", "AlignBottom=\"True\"", {100, 50}, {0, 0, 20, 10}, {0, 40, 20, 10}, true},
        {"vertical centre", "AlignVCenter=\"True\"", {100, 51}, {0, 0, 20, 10}, {0, 20, 20, 10}, true},
        {"last true flag of an axis wins", "AlignLeft=\"True\" AlignHCenter=\"True\"", {100, 50},
         {0, 0, 20, 10}, {40, 0, 20, 10}, true},
        {"false flags change nothing", "AlignLeft=\"False\" AlignTop=\"maybe\"", {100, 50}, {3, 4, 20, 10},
         {3, 4, 20, 10}, false},
        {"unchanged geometry", "AlignLeft=\"True\" LeftOffset=\"3\"", {100, 50}, {3, 4, 20, 10}, {3, 4, 20, 10},
         false},
        {"huge offsets stay bounded", "AlignHJustify=\"True\" LeftOffset=\"-1e30\" RightOffset=\"-1e30\"",
         {100, 50}, {0, 0, 20, 10}, {-(1 << 24), 0, 1 << 24, 10}, true},
        {"nan offset keeps 0", "AlignLeft=\"True\" LeftOffset=\"nan\"", {100, 50}, {9, 0, 20, 10},
         {0, 0, 20, 10}, true},
    };
    for (const AlignRow& row : rows) {
        SCOPED_TRACE(row.name);
        TestNode parent;
        parent.setSize(row.parent);
        auto* child = new TestNode(&parent);
        child->setPosition(ZPoint(row.start.left, row.start.top));
        child->setSize(ZSize(row.start.right, row.start.bottom));
        // The rules are read into the child's own alignment, which realign then uses. Position and
        // size are set first because rules for one axis leave the other axis alone.
        withElement(std::string("<ZAlignment ") + row.attributes + "/>",
                    [&](XML::Element& e) { child->alignment().readObject(e); });
        EXPECT_EQ(child->realign(&parent), row.changed);
        EXPECT_EQ(child->position(), ZPoint(row.expected.left, row.expected.top));
        EXPECT_EQ(child->size(), ZSize(row.expected.right, row.expected.bottom));
        // realign moves the child without recording any area, whatever the outcome. Repainting is
        // requested through the last argument of apply.
        EXPECT_TRUE(parent.invalidated.empty());
    }
}

TEST(ZAlignment, ReadingResetsOffsetsAndKeepsModes) {
    ZAlignment a;
    withElement("<ZAlignment AlignRight=\"True\" AlignVJustify=\"True\" LeftOffset=\"4\" TopMode=\"Relative\" "
                "ParentLevel=\"2\"/>",
                [&](XML::Element& e) { a.readObject(e); });
    EXPECT_EQ(a.horizontal(), ZAlignment::kAlignRight);
    EXPECT_EQ(a.vertical(), ZAlignment::kAlignVJustify);
    EXPECT_EQ(a.edgeMode(ZAlignment::kTopModeShift), ZAlignment::kRelative);
    EXPECT_EQ(a.parentLevel(), 2);
    // Reading an empty element into the same object shows what survives: both placement rules and
    // the parent level stay, while the offset returns to 0 and the edge mode to absolute.
    withElement("<ZAlignment/>", [&](XML::Element& e) { a.readObject(e); });
    EXPECT_EQ(a.leftOffset(), 0.0f);
    EXPECT_EQ(a.horizontal(), ZAlignment::kAlignRight);
    EXPECT_EQ(a.vertical(), ZAlignment::kAlignVJustify);
    EXPECT_EQ(a.edgeMode(ZAlignment::kTopModeShift), ZAlignment::kAbsolute);
    EXPECT_EQ(a.parentLevel(), 2);
}

TEST(ZAlignment, InvalidatesOldAndNewAreasWhenAsked) {
    TestNode parent;
    parent.setSize(ZSize(100, 50));
    auto* child = new TestNode(&parent);
    child->setPosition(ZPoint(10, 10));
    child->setSize(ZSize(20, 10));
    child->alignment().setHorizontal(ZAlignment::kAlignRight);
    // Right alignment gives x = 100 - 20 = 80 and leaves y at 10. The old area is recorded before
    // the new one, with inclusive edges: 20 pixels from 10 end at 29.
    EXPECT_TRUE(child->alignment().apply(child, &parent, true));
    ASSERT_EQ(parent.invalidated.size(), 2u);
    EXPECT_EQ(parent.invalidated[0], ZRect(10, 10, 29, 19));
    EXPECT_EQ(parent.invalidated[1], ZRect(80, 10, 99, 19));
    // The first two areas are removed so that the second call, which finds the child already in
    // place, can be seen to add none.
    parent.invalidated.clear();
    EXPECT_FALSE(child->alignment().apply(child, &parent, true));
    EXPECT_TRUE(parent.invalidated.empty());
}

TEST(ZAlignment, ManualPlacementAndMissingReferences) {
    TestNode parent;
    parent.setSize(ZSize(100, 50));
    auto* child = new TestNode(&parent);
    child->alignment().setHorizontal(ZAlignment::kAlignRight);
    // The flag suspends the rule without erasing it: the child could move right by its rule, but
    // realign leaves it alone and returns false.
    child->alignment().setManualPlacement(true);
    EXPECT_FALSE(child->realign(&parent));
    child->alignment().setManualPlacement(false);
    child->alignment().setParentLevel(1);
    EXPECT_FALSE(child->realign(&parent)); // parent has no parent
    // Back at level 0 no ancestor has to be looked up, so the null reference alone is what makes
    // apply return false.
    child->alignment().setParentLevel(0);
    EXPECT_FALSE(child->alignment().apply(child, nullptr, false));
}

TEST(ZAlignment, ParentLevelMeasuresAgainstAnAncestor) {
    TestNode top;
    top.setSize(ZSize(200, 100));
    auto* mid = new TestNode(&top);
    mid->setPosition(ZPoint(30, 20));
    mid->setSize(ZSize(50, 50));
    auto* leaf = new TestNode(mid);
    leaf->setSize(ZSize(10, 10));
    leaf->alignment().setMode(ZAlignment::kAlignLeft | ZAlignment::kAlignTop);
    // The order is left, top, right, bottom. The offsets are measured in the top element and then
    // shifted by mid's position: (40 - 30, 25 - 20) gives (10, 5).
    leaf->alignment().setOffsets(40, 25, 0, 0);
    leaf->alignment().setParentLevel(1);
    EXPECT_TRUE(leaf->realign(mid));
    EXPECT_EQ(leaf->position(), ZPoint(10, 5)); // (40, 25) of the top element in mid's coordinates
    leaf->alignment().setMode(ZAlignment::kAlignRight);
    leaf->alignment().setOffsets(0, 0, 0, 0);
    EXPECT_TRUE(leaf->realign(mid));
    // The right edge is that of the top element, 200 wide: the leaf starts at 190 there, which is
    // 160 inside mid.
    EXPECT_EQ(leaf->x(), 200 - 30 - 10);
}

TEST(ZAlignment, ApplyToRectUsesTheRectangle) {
    TestNode item;
    item.setSize(ZSize(10, 5));
    // kManualPlacement is set on purpose: it stops realign, but applyToRect still places the item.
    item.alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVCenter | ZAlignment::kManualPlacement);
    item.alignment().setOffsets(2, 0, 2, 0);
    EXPECT_TRUE(item.alignment().applyToRect(&item, ZRect(100, 20, 150, 40), false));
    // Extents are right minus left and bottom minus top, so 50 x 20 here. The width is 50 - 2 - 2
    // = 46, and the vertical centre adds (20 - 5) / 2 = 7 to 20.
    EXPECT_EQ(item.position(), ZPoint(102, 27));
    EXPECT_EQ(item.size(), ZSize(46, 5));
}

} // namespace
