/*
 * Tests ZCtrlBase on small control trees, built in code by control() or, in the last test, loaded
 * from layout text. Events, hit tests, focus notices and paint calls enter at one control, and the
 * checks read what reached the others: coordinates, reference counts, the order in a log or the
 * pixels of a CPImage. Writing runs from an object through ZLayoutWriter into StringSink, whose
 * text is then loaded again and written a second time.
 */
#include "CPImage.h"
#include "CPWidget.h"
#include "XMLOutputSink.h"
#include "ZDrawContext.h"
#include "ZFSColor.h"
#include "ZGUITestControls.h"
#include "ZGUITestNodes.h"
#include "ZLayoutWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The position is relative to the parent, so nested origins add up: (10, 5) inside a group at (20,
// 30) lies at (30, 35) in the root. The callers keep a plain pointer and do not delete it, since
// the control hangs under its parent from construction on.
TestControl* control(ZCtrlBase* parent, const char* name, ZPoint at, ZSize size) {
    auto* c = new TestControl(parent, name);
    c->setPosition(at);
    c->setSize(size);
    return c;
}

TEST(ZCtrlBase, UnhandledInputReachesTheParentInItsCoordinates) {
    TestControl root;
    root.setSize(ZSize(200, 200));
    TestControl* group = control(&root, "group", ZPoint(20, 30), ZSize(100, 100));
    group->handlesDown = true;
    TestControl* button = control(group, "button", ZPoint(10, 5), ZSize(20, 20));
    // x and y are root coordinates. The local pair counts from the button's origin at (30, 35),
    // giving 35 - 30 = 5 and 40 - 35 = 5.
    ZMouseEvent e(1, 35, 40, button);
    EXPECT_EQ(e.localX, 5);
    EXPECT_EQ(e.localY, 5);
    // The button leaves the press unhandled, so the group receives it with the local pair worked
    // out from its own origin: 35 - 20 = 15 and 40 - 30 = 10. The root x and the buttons stay as
    // they were.
    button->mouseDown(e);
    ASSERT_EQ(group->downs.size(), 1u);
    EXPECT_EQ(group->downs[0].localX, 15);
    EXPECT_EQ(group->downs[0].localY, 10);
    EXPECT_EQ(group->downs[0].x, 35);
    EXPECT_EQ(group->downs[0].buttons, 1);
    // Even with handlesDown set on the group a key finds no handler, and the result is 0.
    ZKeyEvent key(0, 0x41);
    EXPECT_EQ(button->keyDown(key), 0);

    CPMouseEvent os;
    os.buttons = 2;
    os.x = 31;
    os.y = 36;
    os.wheelSteps = -1;
    // Converting the system event subtracts the same origin: 31 - 30 and 36 - 35 give (1, 1).
    // Without a control the local x equals the raw one, and for the group it becomes 31 - 20 = 11.
    const ZMouseEvent fromOs(os, button);
    EXPECT_EQ(fromOs.localX, 1);
    EXPECT_EQ(fromOs.localY, 1);
    EXPECT_EQ(ZMouseEvent(os).localX, 31);
    const ZWheelEvent wheel(os, group);
    EXPECT_EQ(wheel.delta, -1);
    EXPECT_EQ(wheel.localX, 11);
    CPKeyEvent osKey;
    osKey.modifiers = 4;
    // Bits above the low 16 must survive the conversion, so the value has some set there.
    osKey.key = 0x000B0020;
    EXPECT_EQ(ZKeyEvent(osKey).key, 0x000B0020);
    EXPECT_EQ(ZKeyEvent(osKey).modifiers, 4);
}

TEST(ZCtrlBase, ControlAtFollowsTheGraphicsAndFlags) {
    TestControl root;
    root.setSize(ZSize(100, 100));
    TestControl* group = control(&root, "group", ZPoint(10, 10), ZSize(50, 50));
    // This flag counts when controlAt gets true as its second argument; with false the group is
    // still an answer. The button inside it stays reachable even with true.
    group->setMouseSelectable(false);
    TestControl* button = control(group, "button", ZPoint(5, 5), ZSize(10, 10));
    // The button covers 15 to 25 on both axes in the root, so (16, 16) hits it, while (40, 40)
    // further down misses it and lies in the group.
    EXPECT_EQ(root.controlAt(ZPoint(16, 16), true), button);
    ASSERT_NE(button->hitGraphic(), nullptr);
    EXPECT_EQ(button->hitGraphic(), &button->graphics());
    // One reference is the control's own, the other belongs to the hit graphic that the lookup
    // left behind.
    EXPECT_EQ(button->graphics().refCount(), 2);
    EXPECT_EQ(root.controlAt(ZPoint(40, 40), true), &root) << "the group is no answer with the left button";
    EXPECT_EQ(group->controlAt(ZPoint(30, 30), true), nullptr);
    EXPECT_EQ(group->controlAt(ZPoint(30, 30), false), group);
    button->hide();
    EXPECT_EQ(root.controlAt(ZPoint(16, 16), false), group);
    EXPECT_EQ(button->graphics().refCount(), 1) << "a hidden control lets its hit graphic go";
    EXPECT_EQ(root.controlAt(ZPoint(150, 5), false), nullptr);
}

TEST(ZCtrlBase, ToolTipsFocusAndCopies) {
    TestControl root;
    TestControl* a = control(&root, "a", ZPoint(), ZSize(5, 5));
    TestControl* b = control(a, "b", ZPoint(), ZSize(5, 5));
    ZToolTipInfo out;
    // The preset text shows whether a call that returns false wrote to the output anyway.
    out.setText("untouched");
    EXPECT_FALSE(a->toolTipText(ZMouseEvent(), out));
    EXPECT_EQ(out.text(), "untouched");
    a->toolTip().setText("Gain");
    EXPECT_TRUE(a->toolTipText(ZMouseEvent(), out));
    EXPECT_EQ(out.text(), "Gain");

    std::vector<std::string> order;
    // The signal passes a pointer to a ZCtrlBase pointer, hence the double indirection. The
    // context is the vector given to connect.
    auto record = [](void* context, void* argument) {
        static_cast<std::vector<std::string>*>(context)->push_back((*static_cast<ZCtrlBase**>(argument))->name());
    };
    root.setName("root");
    root.focusChangedSignal().connect(&order, record);
    std::vector<std::string> orderA, orderB;
    a->focusChangedSignal().connect(&orderA, record);
    b->focusChangedSignal().connect(&orderB, record);
    // One call at the root has to notify three levels, as b lies under a. Separate vectors show
    // that each control emits once, with itself as the argument.
    root.focusChanged(nullptr, b);
    EXPECT_EQ(order, std::vector<std::string>{"root"});
    EXPECT_EQ(orderA, std::vector<std::string>{"a"});
    EXPECT_EQ(orderB, std::vector<std::string>{"b"});

    // A clone starts without the tool tip text, the connections and a parent, unlike the
    // assignment below, but it does get its own copy of the child.
    std::unique_ptr<ZCtrlBase> copy(a->clone());
    EXPECT_EQ(copy->toolTip().text(), "");
    EXPECT_EQ(copy->focusChangedSignal().connectionCount(), 0);
    TestControl assigned;
    // The cast picks the assignment of ZCtrlBase. It takes over tool tip and connections, while
    // the child and the graphics must point to the new owner instead of a.
    static_cast<ZCtrlBase&>(assigned) = *a;
    EXPECT_EQ(assigned.toolTip().text(), "Gain");
    EXPECT_TRUE(assigned.focusChangedSignal().isConnected(&orderA));
    EXPECT_EQ(assigned.childCount(), 1u);
    EXPECT_EQ(assigned.child(0)->parent(), &assigned);
    EXPECT_EQ(assigned.graphics().ownerControl(), &assigned);
    EXPECT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->graphics().ownerControl(), copy.get());
    EXPECT_EQ(copy->parent(), nullptr);
}

TEST(ZCtrlBase, FocusChangesReachChildrenBeforeTheirParent) {
    TestControl root;
    root.setName("root");
    TestControl* a = control(&root, "a", ZPoint(), ZSize());
    TestControl* b = control(a, "b", ZPoint(), ZSize());
    TestControl* c = control(&root, "c", ZPoint(), ZSize());
    std::vector<std::string> order;
    // Each control's signal gets its own context object writing into the shared log.
    struct Slot {
        std::vector<std::string>* log;
    };
    Slot slots[4] = {{&order}, {&order}, {&order}, {&order}};
    auto forward = [](void* context, void* argument) {
        static_cast<Slot*>(context)->log->push_back((*static_cast<ZCtrlBase**>(argument))->name());
    };
    root.focusChangedSignal().connect(&slots[0], forward);
    a->focusChangedSignal().connect(&slots[1], forward);
    b->focusChangedSignal().connect(&slots[2], forward);
    c->focusChangedSignal().connect(&slots[3], forward);
    // The walk is depth first with siblings in the order they were added: b, its parent a, then c,
    // and root last. a and b are told although the focus goes to c.
    root.focusChanged(nullptr, c);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "root"}));
}

TEST(ZCtrlBase, PaintsGraphicsBelowChildControls) {
    CPImage white(20, 20, 0xFFFFFFFFu);
    // The graphics below name this image in setImage, so it has to be in the cache first.
    white.acquireCached("TestCtrlWhite");
    TestControl root;
    root.setSize(ZSize(6, 1));
    auto* back = new TestImageGraphic(&root.graphics(), "back");
    // back gets no size of its own. Justified on both axes it fills the 6 x 1 root, which the
    // checks at x 0 and 5 rely on.
    back->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    back->setFillStyle(ZFSColor(0xFFFF0000u));
    back->setImage("TestCtrlWhite");
    TestControl* child = control(&root, "child", ZPoint(2, 0), ZSize(2, 1));
    auto* front = new TestImageGraphic(&child->graphics(), "front");
    front->setSize(ZSize(2, 1));
    front->setFillStyle(ZFSColor(0xFF0000FFu));
    front->setImage("TestCtrlWhite");
    root.finishLoad();
    CPImage target(6, 1, 0xFF000000u);
    ZDrawContext dc(&target);
    root.paint(dc);
    // 254 x 254 is 64516, and shifted right by 8 that leaves 252, or 0xFC, so full red does not
    // come out as 0xFF.
    EXPECT_EQ(target.pixel(0, 0), 0xFFFC0000u) << std::hex << target.pixel(0, 0); // 254 x 254 >> 8 over black
    // The child covers x 2 and 3, where its blue lies over the red of the root's graphic.
    EXPECT_EQ(target.pixel(2, 0), 0xFF0000FCu) << std::hex << target.pixel(2, 0);
    EXPECT_EQ(target.pixel(3, 0), 0xFF0000FCu);
    EXPECT_EQ(target.pixel(5, 0), 0xFFFC0000u);
    child->hide();
    // A fresh target is needed, because the first one already holds the blue pixels.
    CPImage again(6, 1, 0xFF000000u);
    ZDrawContext dc2(&again);
    root.paint(dc2);
    EXPECT_EQ(again.pixel(2, 0), 0xFFFC0000u);
    // The root drops its content before the cache reference is given back, so the name does not
    // linger for later tests.
    root.clear();
    CPImageCache::release(CPImageCache::find("TestCtrlWhite"));
}

class StringSink : public XML::OutputSink {
public:
    void write(const char* data, int length) override { text.append(data, static_cast<std::size_t>(length)); }
    std::string text;
};

std::string writeLayout(ZGUIObject& object) {
    StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    object.writeObject(writer);
    return sink.text;
}

TEST(ZCtrlBase, ControlLayoutsRoundTrip) {
    // Nested elements are created by name, so the test classes must be registered before the first
    // load.
    registerTestControls();
    // The reference climbs from inner to frame, on to the graphics root, and down to frame again.
    // The tool tip mixes XML entities with a written backslash and n, which reading turns into a
    // line break. The aZBlurImage element adds no graphic and no child control, and the load still
    // succeeds.
    const std::string layout =
        "<TestControl Name=\"panel\">\n"
        "  <Size width=\"120\" height=\"40\"/>\n"
        "  <TestImageGraphic Name=\"frame\" Image=\"#SolidRect\" ClipNext=\"True\">\n"
        "    <ZAlignment AlignHJustify=\"True\" AlignVJustify=\"True\"/>\n"
        "    <ZFSColor R=\"10\" G=\"20\" B=\"30\" A=\"200\"/>\n"
        "    <ZBMAlphaCut Threshold=\"9\"/>\n"
        "    <TestImageGraphic Name=\"inner\" ImageReference=\"../../frame\"/>\n"
        "  </TestImageGraphic>\n"
        "  <TestControl Name=\"knob\"><Position x=\"4\" y=\"5\"/><Size width=\"6\" height=\"7\"/>\n"
        "    <ZToolTipInfo Text=\"Turn &amp; &lt;hold&gt;\\n\"><Offset x=\"1\" y=\"2\"/></ZToolTipInfo>\n"
        "  </TestControl>\n"
        "  <aZBlurImage/>\n"
        "</TestControl>\n";
    TestControl first;
    ASSERT_TRUE(first.loadFromMemory(layout.data(), static_cast<int>(layout.size())));
    ASSERT_EQ(first.graphics().childCount(), 1u);
    ZGraphicBase* frame = first.graphics().child(0);
    EXPECT_EQ(frame->size(), ZSize(120, 40)) << "aligned by the first layout pass";
    // The colour packs as A, R, G, B: 200, 10, 20 and 30 are C8, 0A, 14 and 1E.
    EXPECT_EQ(static_cast<ZFSColor*>(frame->fillStyle())->colour(), 0xC80A141Eu);
    EXPECT_EQ(frame->blitMode()->threshold(), 9);
    ASSERT_NE(frame->getImage(), nullptr);
    ASSERT_EQ(first.childCount(), 1u);
    EXPECT_EQ(first.child(0)->toolTip().text(), "Turn & <hold>\n");
    EXPECT_EQ(first.child(0)->toolTip().offset(), ZPoint(1, 2));

    // Two written texts are compared, not the text with the source layout, whose spacing and extra
    // element need not come back unchanged.
    const std::string written = writeLayout(first);
    TestControl second;
    ASSERT_TRUE(second.loadFromMemory(written.data(), static_cast<int>(written.size())));
    EXPECT_EQ(writeLayout(second), written);
    EXPECT_EQ(second.child(0)->toolTip().text(), "Turn & <hold>\n");
    ASSERT_EQ(second.graphics().childCount(), 1u);
    ASSERT_EQ(second.graphics().child(0)->childCount(), 1u);
    EXPECT_EQ(second.graphics().child(0)->child(0)->imageReference(), "../../frame");
    EXPECT_NE(second.graphics().child(0)->child(0)->getImage(), nullptr);
    EXPECT_EQ(second.graphics().child(0)->getImage(), frame->getImage()) << "equal keys share";
}

} // namespace
