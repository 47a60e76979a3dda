/*
 * Builds small trees of test elements and checks how geometry, lookups, copies and reference
 * counts behave along the links between parent and child. A TestNode made with a parent appends
 * itself to it, and the parent then holds the reference that came from new, so a child needs a
 * release of its own just where a test adds a reference. Hit tests, searches and finishLoad go
 * down the tree, while invalidated rectangles and size changes go up. The roots stand on the stack
 * and record what reaches them.
 */
#include "ZGUITestNodes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ZGUIBase, InvalidationTravelsUpMovedAndCut) {
    TestNode root;
    auto* group = new TestNode(&root);
    group->setPosition(ZPoint(10, 20));
    auto* leaf = new TestNode(group);
    leaf->setPosition(ZPoint(0, 0));
    // Each level adds its position and cuts the result at 0: (-5, -5, 3, 3) becomes (0, 0, 3, 3)
    // in the group and (10, 20, 13, 23) in the root. The next two are dropped, one lying wholly
    // left of and above 0, the other having its left 5 beyond its right 4.
    leaf->invalidateRect(ZRect(-5, -5, 3, 3));
    leaf->invalidateRect(ZRect(-5, -5, -1, -1));
    leaf->invalidateRect(ZRect(5, 5, 4, 9));
    ASSERT_EQ(root.invalidated.size(), 1u);
    EXPECT_EQ(root.invalidated[0], ZRect(10, 20, 13, 23));
    root.invalidated.clear();
    group->setPosition(ZPoint(-10, 0));
    // Moved by the group's -10 this is (-8, 0, 10, 5), and the cut at 0 leaves (0, 0, 10, 5).
    leaf->invalidateRect(ZRect(2, 0, 20, 5));
    ASSERT_EQ(root.invalidated.size(), 1u);
    EXPECT_EQ(root.invalidated[0], ZRect(0, 0, 10, 5));
}

TEST(ZGUIBase, HitTestFindsTheTopmostMouseSelectableElement) {
    TestNode root;
    root.setSize(ZSize(100, 100));
    auto* group = new TestGroupNode(&root, "group");
    group->setPosition(ZPoint(10, 10));
    group->setSize(ZSize(50, 50));
    auto* below = new TestNode(group, "below");
    below->setSize(ZSize(20, 20));
    // Later siblings lie on top. In root coordinates the first child covers 10 to 29 and this one
    // 10 to 19, so (15, 15) meets both and (25, 25) just the first.
    auto* above = new TestNode(group, "above");
    above->setSize(ZSize(10, 10));
    auto* outside = new TestNode(group, "outside");
    // Starts at 60 although the group is 50 wide. The point (75, 15) is inside this child but
    // outside the group, which ends at 59 in the root.
    outside->setPosition(ZPoint(60, 0));
    outside->setSize(ZSize(20, 20));

    EXPECT_EQ(root.hitTest(ZPoint(15, 15)), above);
    EXPECT_EQ(root.hitTest(ZPoint(25, 25)), below);
    EXPECT_EQ(root.hitTest(ZPoint(40, 40)), &root) << "the group itself is not mouse-selectable";
    EXPECT_EQ(group->hitTest(ZPoint(30, 30)), nullptr);
    EXPECT_EQ(root.hitTest(ZPoint(75, 15)), &root) << "a child outside its parent is never found";
    EXPECT_EQ(root.hitTest(ZPoint(100, 5)), nullptr);
    above->hide();
    EXPECT_EQ(root.hitTest(ZPoint(15, 15)), below);
    below->setSelectable(false);
    EXPECT_EQ(root.hitTest(ZPoint(15, 15)), &root);
    group->setMouseSelectable(true);
    EXPECT_EQ(root.hitTest(ZPoint(15, 15)), group);
}

TEST(ZGUIBase, LookupsByNameAndClass) {
    TestNode root;
    auto* a = new TestNode(&root, "a");
    auto* g = new TestGroupNode(&root, "g");
    auto* deepPlain = new TestNode(a, "~InGain");
    auto* deepGroup = new TestGroupNode(g, "~InGain");
    EXPECT_EQ(root.childByName("a"), a);
    EXPECT_EQ(root.childByName("A"), nullptr);
    EXPECT_EQ(root.childOfClass("TestGroupNode"), g);
    EXPECT_EQ(root.childOfClass("TestNode"), a);
    EXPECT_EQ(root.childByNameAndClass("g", "TestGroupNode"), g);
    EXPECT_EQ(root.childByNameAndClass("a", "TestGroupNode"), nullptr);
    EXPECT_EQ(root.findChild("~InGain", "TestGroupNode"), deepGroup);
    // The subtree of a is searched before that of g, so deepPlain is met first, although deepGroup
    // is a kind of TestNode too.
    EXPECT_EQ(root.findChild("~InGain", "TestNode"), deepPlain);
    EXPECT_EQ(root.findChildByName("~InGain"), deepPlain);
    EXPECT_EQ(root.findChildOfClass("ZGUIObject"), a);
    EXPECT_EQ(deepGroup->findAncestorOfClass("TestGroupNode"), g);
    // The ancestors here are a and root, both plain TestNodes.
    EXPECT_EQ(deepPlain->findAncestorOfClass("TestGroupNode"), nullptr);
}

TEST(ZGUIBase, SizeChangesRealignChildrenAndInformTheParent) {
    struct Watcher : TestNode {
        void childChanged(TestNode* child) override { changed = child; }
        TestNode* changed = nullptr;
    } root;
    auto* group = new TestNode(&root);
    auto* fill = new TestNode(group);
    fill->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    group->setSize(ZSize(40, 30));
    EXPECT_EQ(fill->size(), ZSize(40, 30));
    EXPECT_EQ(root.changed, group);
}

TEST(ZGUIBase, CopiesCloneChildrenAndStartWithoutParent) {
    TestNode root;
    auto* source = new TestNode(&root, "source");
    source->setPosition(ZPoint(3, 4));
    source->setSize(ZSize(5, 6));
    source->setClipNext(true);
    source->alignment().setHorizontal(ZAlignment::kAlignRight);
    new TestNode(source, "one");
    new TestNode(source, "two");
    std::unique_ptr<TestNode> copy(source->clone());
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->name(), "source");
    EXPECT_EQ(copy->position(), ZPoint(3, 4));
    EXPECT_EQ(copy->size(), ZSize(5, 6));
    EXPECT_TRUE(copy->clipNext());
    EXPECT_EQ(copy->alignment().horizontal(), ZAlignment::kAlignRight);
    EXPECT_EQ(copy->alignment().refCount(), 1);
    ASSERT_EQ(copy->childCount(), 2u);
    EXPECT_NE(copy->child(0), source->child(0));
    EXPECT_EQ(copy->child(0)->parent(), copy.get());
    EXPECT_EQ(copy->child(1)->name(), "two");
    EXPECT_EQ(root.childCount(), 1u);

    TestNode other;
    new TestNode(&other, "old");
    // Assignment replaces the old child with clones of the source's two and leaves the reference
    // count of other at 1.
    other = *source;
    ASSERT_EQ(other.childCount(), 2u);
    EXPECT_EQ(other.child(0)->name(), "one");
    EXPECT_EQ(other.child(0)->parent(), &other);
    EXPECT_EQ(other.refCount(), 1);
}

TEST(ZGUIBase, DestroyedElementsLeaveTheirParent) {
    TestNode root;
    auto* a = new TestNode(&root, "a");
    auto* b = new TestNode(&root, "b");
    auto* grandchild = new TestNode(b, "c");
    // A second reference lets the grandchild outlive b, so that its cleared parent pointer can be
    // read. The last line of the test gives it back.
    grandchild->addRef();
    a->release(); // the parent's reference: deleting it must take it out of the children
    ASSERT_EQ(root.childCount(), 1u);
    EXPECT_EQ(root.child(0), b);
    b->release();
    EXPECT_EQ(root.childCount(), 0u);
    EXPECT_EQ(grandchild->parent(), nullptr);
    EXPECT_EQ(grandchild->refCount(), 1);
    grandchild->release();
}

// A child whose finishLoad removes its next sibling and adds a new one.
struct Rearranger : TestNode {
    using TestNode::TestNode;
    void finishLoad() override {
        TestNode::finishLoad();
        auto* parent = parentElement();
        if (parent->childCount() > 1) {
            TestNode* next = parent->child(1);
            // takeChild leaves the parent's reference to the caller, so it is released here. The
            // reference added by the test keeps the element alive.
            parent->takeChild(next);
            next->release();
        }
        new TestNode(parent, "added");
    }
};

TEST(ZGUIBase, WalksSurviveTreeChanges) {
    TestNode root;
    new Rearranger(&root, "first");
    auto* second = new TestNode(&root, "second");
    second->addRef();
    root.finishLoad();
    EXPECT_EQ(second->finishLoads, 1) << "walked from the snapshot, still alive";
    EXPECT_EQ(second->parent(), nullptr);
    second->release();
    ASSERT_EQ(root.childCount(), 2u);
    EXPECT_EQ(root.child(1)->name(), "added");
}

TEST(ZGUIBaseDeathTest, AppendingAChildTwiceStops) {
    // The constructor has already appended a, so appendChild meets a child that is in the list.
    // EXPECT_DEATH runs the block in a separate process and matches its error output against a
    // regular expression, hence the escaped brackets.
    EXPECT_DEATH(
        {
            TestNode root;
            auto* a = new TestNode(&root);
            root.appendChild(a);
        },
        "!_children.exists\\(child\\)");
}

} // namespace

namespace {

TEST(ZGUIBase, VisibilityChangesInvalidateOnlyWhenTheyChange) {
    TestNode root;
    auto* child = new TestNode(&root);
    child->setPosition(ZPoint(1, 2));
    child->setSize(ZSize(3, 4));
    child->setVisibleAndInvalidate(true);
    EXPECT_TRUE(root.invalidated.empty());
    child->setVisibleAndInvalidate(false);
    ASSERT_EQ(root.invalidated.size(), 1u);
    // Right and bottom are inclusive: 1 + 3 - 1 = 3 and 2 + 4 - 1 = 5. By the same rule an empty
    // frame at 0 ends at -1.
    EXPECT_EQ(root.invalidated[0], ZRect(1, 2, 3, 5));
    EXPECT_FALSE(child->isVisible());
    child->resetGeometry();
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->frame(), ZRect(0, 0, -1, -1));
}

struct CountingAction : ZAction {
    explicit CountingAction(int steps) : left(steps) {}
    // True asks for another step. Starting from 2, the first call leaves 1 and returns true, the
    // second leaves 0 and returns false.
    bool step(ZGUIBase*) override { return --left > 0; }
    int left;
};

TEST(ZGUIBase, ActionsStepUntilNoneRuns) {
    TestNode node;
    auto* a = new CountingAction(2);
    auto* b = new CountingAction(1);
    node.addAction(a);
    node.addAction(b);
    node.stepActions();
    EXPECT_EQ(a->left, 1);
    EXPECT_EQ(b->left, 0);
    node.stepActions();
    EXPECT_EQ(a->left, 0);
}

} // namespace
