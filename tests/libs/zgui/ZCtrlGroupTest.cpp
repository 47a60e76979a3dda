// Groups and scrolling read from layouts and driven by scripted input on the headless backend:
// fitting to children, the scrollbars' thumb geometry, wheel, drags and track presses, scrolling
// rectangles into view, clipped drawing, layout attributes, destruction and copies.
#include "../xml/XMLTestSupport.h"
#include "ZCtrlGroup.h"
#include "ZCtrlHorizontalScrollbar.h"
#include "ZCtrlScrollArea.h"
#include "ZCtrlScrollClipArea.h"
#include "ZCtrlVerticalScrollbar.h"
#include "CPImage.h"
#include "ZDrawContext.h"
#include "ZFSColor.h"
#include "ZGraphicResizeBump.h"
#include "ZLayoutWriter.h"
#include "ZWindow.h"
#include "ZWindowTestControls.h"
#include "ZControlTestSupport.h"
#include "ZWindowTestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Attributes are written in single quotes, so the pieces nest inside C++ string literals without
// escapes.
std::string sizeXml(int w, int h) {
    return "<Size width='" + std::to_string(w) + "' height='" + std::to_string(h) + "'/>";
}

std::string positionXml(int x, int y) {
    return "<Position x='" + std::to_string(x) + "' y='" + std::to_string(y) + "'/>";
}

// A solid band of colour at y, 100 wide.
std::string band(int y, int h, const char* rgb) {
    // The Size is fixed at 100 wide to match the viewport of scrollLayout, and rgb is pasted in as
    // ready-made attributes. A band given only "R='255'" comes out as pure red, which is what
    // colourAt looks for.
    return "<ZGraphicResizeBump Image='#SolidRect'>" + positionXml(0, y) + sizeXml(100, h) + "<ZFSColor " +
           rgb + "/></ZGraphicResizeBump>";
}

// Group G at (10, 10), 110 x 100: a vertical scrollbar V at (100, 0) of 10 x 100 and a viewport
// C of 100 x viewHeight holding the pane P with the content: a mouse-selectable group, red, green
// and blue from the top in thirds of contentHeight. Sizes read from a layout are stored without
// any notification; the content is given its height afterwards, as a list gives itself its
// height when it is filled.
std::string scrollLayout(int contentHeight, int viewHeight = 100) {
    // Integer division can leave a remainder, and the blue band takes it. A height of 300 gives
    // 100, 100 and 100, while 100 would give 33, 33 and 34, so the bands still end exactly at
    // contentHeight.
    const int third = contentHeight / 3;
    return "<RecordingWindow>" + sizeXml(200, 160) + "<ZCtrlGroup Name='G'>" + positionXml(10, 10) +
           sizeXml(110, 100) + "<ZCtrlVerticalScrollbar Name='V'>" + positionXml(100, 0) + sizeXml(10, 100) +
           "</ZCtrlVerticalScrollbar><ZCtrlScrollClipArea Name='C'>" + sizeXml(100, viewHeight) +
           "<ZCtrlScrollArea Name='P'><ZCtrlGroup Name='content' MouseSelectable='True'>" + sizeXml(100, 10) +
           band(0, third, "R='255'") + band(third, third, "G='255'") +
           band(2 * third, contentHeight - 2 * third, "B='255'") +
           "</ZCtrlGroup></ZCtrlScrollArea></ZCtrlScrollClipArea></ZCtrlGroup></RecordingWindow>";
}

// Loads a layout into a RecordingWindow, finds the scrolling parts in it and drives them with
// mouse events. The fixture holds the reference to win and releases it in TearDown, while group,
// bar, pane and content are plain pointers into the window's tree and are of no use after that
// release. A test that releases the window itself must set both win and bar to null first, or
// TearDown would use them again.
class Scrolling : public ::testing::Test {
protected:
    void TearDown() override {
        // The counter is disconnected while the window still keeps the scrollbar alive. After the
        // release below, bar may no longer point at anything.
        if (bar)
            bar->positionChangedSignal().disconnect(&changes);
        if (win)
            win->release();
    }
    // Loads the standard arrangement and then sets off the first real layout. Loading alone leaves
    // the scroll position at -1. Sizing the content makes the pane fit it, which gives the
    // scrollbar its content and page sizes and brings the position to 0.
    void load(int contentHeight, int viewHeight = 100) {
        load(scrollLayout(contentHeight, viewHeight));
        content = win->findChild("content", "ZCtrlGroup");
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(bar->scrollPosition(), -1) << "no layout yet";
        content->setSize(ZSize(100, contentHeight));
        // The first layout may already have emitted, so counting starts afresh here and tests see
        // just the emissions they cause.
        changes.count = 0;
    }
    // Works for any layout with a group G, a pane P and one scrollbar of either direction, since
    // the bar is looked up by its base class. It returns void because the ASSERT macros need that.
    // The counter is connected last, once the pointers are known to be good.
    void load(const std::string& layout) {
        win = new RecordingWindow(&log);
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->show();
        group = dynamic_cast<ZCtrlGroup*>(win->findChild("G", "ZCtrlGroup"));
        bar = dynamic_cast<ZCtrlScrollbar*>(win->findChildOfClass("ZCtrlScrollbar"));
        pane = win->findChild("P", "ZCtrlScrollArea");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(pane, nullptr);
        bar->positionChangedSignal().connect(&changes, &SignalCounter::on);
    }
    // These two helpers measure along y and so suit the vertical bar. The horizontal tests read
    // the thumb's x and size directly.
    int thumbY() { return bar->thumb()->y(); }
    int thumbLength() { return bar->thumb()->height(); }
    // Window points; the scrollbar's origin is at (110, 10).
    void wheelAt(int x, int y, int steps) {
        // The pointer is moved there first, with no button held, so the wheel turns with the mouse
        // already over the point.
        win->onMouseMove(mouse(0, x, y));
        win->onMouseWheel(mouse(0, x, y, steps));
    }
    void press(int x, int y) {
        // The session's clock is moved on before each press, so two presses in one test never
        // carry the same time.
        HeadlessSession::now() += 1000;
        win->onLButtonDown(mouse(kButtonLeft, x, y));
    }
    void drag(int x, int y) { win->onMouseMove(mouse(kButtonLeft, x, y)); }
    void lift(int x, int y) { win->onLButtonUp(mouse(0, x, y)); }
    // The colour painted at a window point: "red", "green", "blue", "background" or its value.
    std::string colourAt(int x, int y) {
        // The whole window is repainted on each call, so the pixel shows the current scroll
        // position and not an earlier paint.
        win->invalidateAll();
        win->paintDirtyRects();
        // The top byte is masked off, leaving red, green and blue. A solid red pixel becomes
        // 0xFF0000, which gives r = 255 and g = b = 0 below. The main channel may be slightly
        // under full, but the other two must be exactly 0.
        const unsigned p = win->backBuffer().pixel(x, y) & 0xFFFFFFu;
        if (p == 0xD0D0D0u)
            return "background";
        const unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 240 && g == 0 && b == 0)
            return "red";
        if (g > 240 && r == 0 && b == 0)
            return "green";
        if (b > 240 && r == 0 && g == 0)
            return "blue";
        return std::to_string(p);
    }
    // The input the window and the controls logged, without the focus changes.
    std::vector<std::string> inputLog() const {
        // Focus changes are recognised by the word " changed " in the line. An empty result
        // therefore means that the controls dealt with the input and passed none of it to the
        // window.
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.find(" changed ") == std::string::npos)
                out.push_back(line);
        return out;
    }

    // Declared first, so it is set up before the other members and torn down after them.
    HeadlessSession session;
    // The window writes to this vector through a pointer, so it has to outlive win.
    std::vector<std::string> log;
    RecordingWindow* win = nullptr;
    ZCtrlGroup* group = nullptr;
    ZCtrlScrollbar* bar = nullptr;
    ZCtrlBase* pane = nullptr;
    ZCtrlBase* content = nullptr;
    SignalCounter changes;
};

TEST_F(Scrolling, TheLoadedArrangementSizesTheThumbFromContentAndViewport) {
    load(300);
    EXPECT_EQ(pane->size(), ZSize(100, 300)) << "the pane fits its child exactly";
    EXPECT_EQ(bar->contentSize(), 300);
    EXPECT_EQ(bar->pageSize(), 100);
    EXPECT_EQ(bar->scrollPosition(), 0);
    EXPECT_EQ(bar->maxPosition(), 200);
    // The 95 x 100 / 300 is 31.67, cut to 31. That leaves the thumb 100 - 31 = 69 pixels of travel
    // for 200 scroll positions, and the expected values of the tests below rest on this ratio.
    EXPECT_EQ(thumbLength(), 31) << "truncate(95 x 100 / 300)";
    EXPECT_EQ(thumbY(), 0);
    // The default track and thumb: blue and green solid bars, justified.
    ZGraphicBase* track = bar->track();
    EXPECT_EQ(track->name(), "Track");
    EXPECT_EQ(track->size(), ZSize(10, 100));
    EXPECT_EQ(track->image(), "#SolidRect");
    EXPECT_EQ(static_cast<ZFSColor*>(track->fillStyle())->colour(), 0xFF0000FFu);
    EXPECT_EQ(bar->thumb()->parent(), track);
    EXPECT_EQ(bar->thumb()->width(), 10);
    EXPECT_EQ(static_cast<ZFSColor*>(bar->thumb()->fillStyle())->colour(), 0xFF00FF00u);
    EXPECT_FALSE(group->isMouseSelectable());
    EXPECT_FALSE(group->isLeafControl());
}

TEST_F(Scrolling, WheelStepsOverTheContentScrollByFourContentsPerPageWithinRange) {
    // One step moves 4 x 300 / 100 = 12 positions, and a negative step count scrolls towards the
    // end.
    load(300);
    // The cases build on each other. From 24, ten steps add 120 and give 144; five more would give
    // 204, which is held at 200. The thumb is at position x 69 / 200 cut to whole pixels, so 144
    // gives 49.68 and then 49.
    const struct {
        int steps;
        int position;
        int thumbY;
    } cases[] = {
        {-1, 12, 4}, {-1, 24, 8}, {-10, 144, 49}, {-5, 200, 69}, {-1, 200, 69}, {1, 188, 64}, {100, 0, 0},
    };
    int emitted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        wheelAt(50, 50, c.steps);
        EXPECT_EQ(bar->scrollPosition(), c.position);
        EXPECT_EQ(thumbY(), c.thumbY);
        EXPECT_EQ(pane->position(), ZPoint(0, -c.position));
        EXPECT_EQ(changes.count, ++emitted) << "every layout emits, also at the limit";
    }
    // The last case left the position at 0, so a single step gives 12 again. An x of 115 lies over
    // the bar, which spans 110 to 119 in the window.
    wheelAt(115, 50, -1);
    EXPECT_EQ(bar->scrollPosition(), 12) << "the wheel over the scrollbar itself";
    EXPECT_EQ(inputLog(), std::vector<std::string>()) << "nothing reached the window";
}

TEST_F(Scrolling, SmallContentFillsTheTrackAndTakesNoWheelSteps) {
    load(60);
    // By the usual formula the thumb would be 95 x 100 / 60 = 158 long, so it is limited to the
    // track's 100. With content shorter than the page the only position is 0.
    EXPECT_EQ(thumbLength(), 100);
    bar->setPosition(50);
    EXPECT_EQ(bar->scrollPosition(), 0);
    EXPECT_EQ(pane->y(), 0);
    // Taken after setPosition, which may emit by itself, so the comparison covers the wheel alone.
    const int before = changes.count;
    wheelAt(50, 30, -3);
    EXPECT_EQ(bar->scrollPosition(), 0);
    EXPECT_EQ(changes.count, before);
}

TEST_F(Scrolling, APageOfNoExtentTakesNoWheelStepsAndKeepsTheShortestThumb) {
    load(300);
    // The new sizes are followed by an explicit layoutThumb, which brings the thumb's length up to
    // date. With a page of 0 the wheel step of 4 x content / page has no value, so the wheel must
    // leave the position alone and emit nothing.
    bar->setSizes(300, 0);
    bar->layoutThumb();
    EXPECT_EQ(thumbLength(), ZCtrlScrollbar::kMinThumbLength);
    const int before = changes.count;
    wheelAt(115, 50, -1);
    EXPECT_EQ(bar->scrollPosition(), 0);
    EXPECT_EQ(changes.count, before);
    // Negative sizes are stored as 0.
    bar->setSizes(-5, -7);
    EXPECT_EQ(bar->contentSize(), 0);
    EXPECT_EQ(bar->pageSize(), 0);
}

TEST_F(Scrolling, DraggingTheThumbFollowsTheMouseAndKeepsTheReleaseToItself) {
    load(300);
    press(115, 20); // local (5, 10): on the thumb
    EXPECT_TRUE(bar->isDragging());
    EXPECT_EQ(bar->grabPoint(), ZPoint(5, 10));
    // The thumb's start is the mouse's local y less the grabbed 10, kept within 0 to 69. For y =
    // 40 that is 30 - 10 = 20, the position is 20 x 200 / 69 = 57, and laying out 57 puts the
    // thumb at 57 x 69 / 200 = 19. It ends one pixel short of 20 because both divisions truncate.
    const struct {
        int y;
        int position;
        int thumbY;
    } moves[] = {{40, 57, 19}, {200, 200, 69}, {0, 0, 0}, {50, 86, 29}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.y);
        drag(115, m.y);
        EXPECT_EQ(bar->scrollPosition(), m.position);
        EXPECT_EQ(thumbY(), m.thumbY);
        EXPECT_EQ(pane->y(), -m.position);
    }
    // The release ends the drag and is not passed on, unlike the release after a press on the
    // track in the next test.
    lift(115, 50);
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(inputLog(), std::vector<std::string>()) << "the release after a thumb drag is the scrollbar's";
}

TEST_F(Scrolling, APressOnTheTrackBringsTheThumbThereAndKeepsFollowing) {
    load(300);
    press(115, 90); // local y 80, below the thumb: its lower end comes to the press
    // The bar follows the mouse after a track press although isDragging stays false, so that flag
    // tells only of a drag begun on the thumb.
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(bar->scrollPosition(), 142) << "(80 - 31) x 200 / 69";
    EXPECT_EQ(thumbY(), 48);
    // The grab point is measured from the thumb's new place: 80 - 48 = 32. Without that, the next
    // move would make the thumb jump.
    EXPECT_EQ(bar->grabPoint(), ZPoint(5, 32));
    drag(115, 100);
    EXPECT_EQ(bar->scrollPosition(), 168) << "(90 - 32) x 200 / 69";
    EXPECT_EQ(thumbY(), 57);
    lift(115, 100);
    EXPECT_EQ(inputLog(), std::vector<std::string>({"win up 115 100"})) << "passed on to the parent";
    log.clear();
    // The thumb now starts at 57, so local y 10 lies above it and the press sets its start there,
    // with no thumb length taken off.
    press(115, 20); // local y 10, above the thumb: its start comes to the press
    EXPECT_EQ(bar->scrollPosition(), 28) << "10 x 200 / 69";
    lift(115, 20);
}

TEST_F(Scrolling, EnsureVisibleScrollsRowsIntoViewThroughTheGroupsAbove) {
    load(300);
    // The local pane hides the fixture's member, because ensureVisible needs the ZCtrlGroup type
    // and the member is a ZCtrlBase.
    auto* pane = dynamic_cast<ZCtrlGroup*>(this->pane);
    ASSERT_NE(pane, nullptr);
    // Rows include their last pixel, and each case starts from the position the one before left.
    // For the first, 259 + 1 - 100 = 160, so the viewport shows 160 to 259 and the second row at
    // 170 to 179 needs no scrolling. The last would come to 10 - 100 = -90, which is raised to 0.
    const struct {
        ZRect row; // in the pane's coordinates
        bool alignBottom;
        int position;
    } cases[] = {
        {ZRect(0, 250, 1, 259), true, 160},  // the row's bottom at the viewport's bottom
        {ZRect(0, 170, 1, 179), false, 160}, // inside already: unchanged
        {ZRect(0, 100, 1, 109), false, 100}, // above: its top at the viewport's top
        {ZRect(0, 290, 1, 299), false, 200}, // past the end: the last position
        {ZRect(0, 0, 1, 9), true, 0},        // bottom-aligned above the top gives 0, not below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.top);
        pane->ensureVisible(c.row, c.alignBottom);
        EXPECT_EQ(bar->scrollPosition(), c.position);
        EXPECT_EQ(pane->y(), -c.position);
    }
    // The content is a group without scrolling parts, and the row lies inside it: it changes
    // nothing itself, and its parents still scroll.
    auto* inner = dynamic_cast<ZCtrlGroup*>(content);
    ASSERT_NE(inner, nullptr);
    // The pane fits its child at (0, 0), so the row has the same coordinates in both. The request
    // climbs from the content to the groups above, which bring its top to the viewport's top.
    inner->ensureVisible(ZRect(0, 120, 1, 129), false);
    EXPECT_EQ(bar->scrollPosition(), 120);
    EXPECT_EQ(inner->position(), ZPoint(0, 0));
    EXPECT_EQ(inputLog(), std::vector<std::string>());
}

TEST_F(Scrolling, AGroupHoldingThePaneItselfIsTheViewportOfAHorizontalBar) {
    // There is no scroll clip area here, and the group has no Position, so local and window points
    // are the same. The bar takes the bottom 10 rows, from y 100 to 109.
    load("<RecordingWindow>" + sizeXml(200, 160) + "<ZCtrlGroup Name='G'>" + sizeXml(100, 110) +
         "<ZCtrlHorizontalScrollbar Name='H'>" + positionXml(0, 100) + sizeXml(100, 10) +
         "</ZCtrlHorizontalScrollbar><ZCtrlScrollArea Name='P'><ZCtrlGroup Name='content' "
         "MouseSelectable='True'>" +
         sizeXml(10, 10) + "</ZCtrlGroup></ZCtrlScrollArea></ZCtrlGroup></RecordingWindow>");
    EXPECT_EQ(group->verticalScrollbar(), nullptr);
    ASSERT_EQ(group->horizontalScrollbar(), bar);
    EXPECT_EQ(group->viewport(), group);
    win->findChild("content", "ZCtrlGroup")->setSize(ZSize(300, 50));
    EXPECT_EQ(pane->size(), ZSize(300, 50));
    EXPECT_EQ(bar->contentSize(), 300);
    EXPECT_EQ(bar->pageSize(), 100) << "the group's own width";
    EXPECT_EQ(bar->thumb()->size(), ZSize(31, 10));
    wheelAt(50, 105, -1);
    EXPECT_EQ(bar->scrollPosition(), 12);
    EXPECT_EQ(pane->position(), ZPoint(-12, 0));
    // This point is over the content and not the bar. The group has no vertical bar to take the
    // step, so the event climbs to the window and appears in its log.
    wheelAt(50, 20, -1);
    EXPECT_EQ(bar->scrollPosition(), 12) << "without a vertical bar the wheel over the content goes up";
    EXPECT_EQ(inputLog(), std::vector<std::string>({"win wheel -1 0"}));
    // Asking for 100 gives 98, because a horizontal bar turns the position into a whole thumb
    // offset and back. The table in the HorizontalBar test below traces the numbers.
    bar->setPosition(100);
    EXPECT_EQ(pane->position(), ZPoint(-98, 0));
}

TEST_F(Scrolling, ChildrenOfAGroupNeverDrawOutsideIt) {
    load(300, 80); // the viewport ends 20 pixels above the group
    EXPECT_EQ(colourAt(60, 20), "red");
    EXPECT_EQ(colourAt(60, 89), "red") << "the viewport's last row";
    EXPECT_EQ(colourAt(60, 95), "background") << "below the viewport, where the content goes on";
    // A page of 80 over content of 300 allows positions up to 220. At 150, window y 20 is viewport
    // y 10 and so content y 160, in the green band from 100 to 199.
    bar->setPosition(150);
    EXPECT_EQ(colourAt(60, 20), "green") << "content y 160";
    EXPECT_EQ(colourAt(60, 80), "blue") << "content y 220";
    EXPECT_EQ(colourAt(60, 95), "background");
    // The thumb covers window y 61 to 85, as the bar starts at y 10, so 70 falls on it and 20 on
    // the track above.
    EXPECT_EQ(colourAt(115, 70), "green") << "the thumb: 25 long at (100 - 25) x 150 / 220 = 51";
    EXPECT_EQ(colourAt(115, 20), "blue") << "the track";
}

} // namespace

namespace {

// Returns the XML written for the object as text, so that tests can search it for attributes.
std::string writeLayout(ZGUIObject& object) {
    xmltest::StringSink sink;
    ZLayoutWriter writer(&sink, std::string());
    object.writeObject(writer);
    return sink.text;
}

TEST_F(Scrolling, ADestroyedGroupLeavesItsScrollbarWithoutItsConnection) {
    load(300);
    ZCtrlScrollbar* kept = bar;
    // The extra reference keeps the scrollbar alive beyond its window. The test's own counter is
    // disconnected next, so the one connection left to check is the group's.
    kept->addRef();
    kept->positionChangedSignal().disconnect(&changes);
    bar = nullptr;
    EXPECT_TRUE(kept->positionChangedSignal().isConnected(group));
    win->release();
    win = nullptr;
    EXPECT_EQ(kept->refCount(), 1) << "the group let go of its reference";
    EXPECT_EQ(kept->positionChangedSignal().connectionCount(), 0);
    kept->layoutThumb(); // must not reach the freed group
    kept->release();
}

TEST_F(Scrolling, CopiesTakeTheStateWithoutConnections) {
    load(300);
    wheelAt(50, 50, -2);
    ASSERT_EQ(bar->scrollPosition(), 24);
    // The clone belongs to the test and is released at the end, apart from the window. Two wheel
    // steps of 12 put the source at 24 first, so the copied state differs from a fresh bar's.
    auto* copy = dynamic_cast<ZCtrlGroup*>(group->clone());
    ASSERT_NE(copy, nullptr);
    auto* copiedBar = dynamic_cast<ZCtrlScrollbar*>(copy->verticalScrollbar());
    ASSERT_NE(copiedBar, nullptr);
    EXPECT_STREQ(copiedBar->className(), "ZCtrlVerticalScrollbar");
    EXPECT_EQ(copiedBar->scrollPosition(), 24);
    EXPECT_EQ(copiedBar->contentSize(), 300);
    EXPECT_EQ(copiedBar->pageSize(), 100);
    // The copied bar reports to nobody, neither the source's group nor the test's counter.
    // Carrying the connections over would let the copy move the source's pane.
    EXPECT_EQ(copiedBar->positionChangedSignal().connectionCount(), 0);
    EXPECT_EQ(bar->positionChangedSignal().connectionCount(), 2) << "the source keeps its group and the test";
    auto* copiedPane = dynamic_cast<ZCtrlGroup*>(copy->scrollArea());
    ASSERT_NE(copiedPane, nullptr);
    EXPECT_EQ(copiedPane->autoSize(), ZCtrlGroup::kAutoSizeBoth);
    EXPECT_EQ(copiedPane->y(), -24);
    copiedBar->setPosition(100);
    EXPECT_EQ(pane->y(), -24) << "the copy moves nothing of the source";
    copy->release();
}

// A horizontal bar of 100 x 10 over content 300 and a page of 100, thumb laid out.
struct HorizontalBar : ::testing::Test {
    // The bar gets its own size and its content and page sizes before layoutThumb, which works
    // from both. The counter is connected after that, so it starts at 0 in the test.
    void SetUp() override {
        bar = new ZCtrlHorizontalScrollbar(nullptr, "H");
        bar->setSize(ZSize(100, 10));
        bar->setSizes(300, 100);
        bar->layoutThumb();
        bar->positionChangedSignal().connect(&changes, &SignalCounter::on);
    }
    // The counter need not be disconnected, since it is a member of the fixture and is still there
    // when the bar is released.
    void TearDown() override { bar->release(); }
    ZCtrlHorizontalScrollbar* bar = nullptr;
    SignalCounter changes;
};

TEST_F(HorizontalBar, TheThumbRunsAlongXAndEveryOffsetIsLaidOut) {
    EXPECT_TRUE(bar->isHorizontal());
    EXPECT_FALSE(bar->isVertical());
    EXPECT_EQ(bar->thumb()->size(), ZSize(31, 10));
    EXPECT_EQ(bar->thumb()->position(), ZPoint(0, 0));
    const struct {
        int position;
        int stored;
        int thumbX;
    } cases[] = {
        {100, 98, 33},  // through the offset 69 x 100 / 200 = 34, back as 34 x 200 / 69
        {98, 95, 32},   // the same again loses a little more, and still lays out
        {500, 200, 69}, // beyond the end: the last position
        {-50, 0, 0},
    };
    int emitted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        bar->setPosition(c.position);
        EXPECT_EQ(bar->scrollPosition(), c.stored);
        EXPECT_EQ(bar->thumb()->x(), c.thumbX);
        EXPECT_EQ(changes.count, ++emitted);
    }
    // A horizontal bar reads just the x of the offset. That is 0, so the position stays 0 in spite
    // of the 40 in y.
    bar->setThumbOffset(ZPoint(0, 40), false);
    EXPECT_EQ(changes.count, ++emitted) << "an unchanged position is laid out and emitted again";
    ZWheelEvent towardsUser(0, 0, 0, -1);
    bar->mouseWheel(towardsUser);
    // The wheel sets the position without the detour through the thumb offset. With it, 12 would
    // become offset 4 and come back as 4 x 200 / 69 = 11.
    EXPECT_EQ(bar->scrollPosition(), 12);
}

// In contrast to the horizontal bar, a vertical one skips the layout and the signal when the
// requested position equals the current one.
TEST(VerticalBar, UnchangedPositionsAreNotLaidOutAgainAndThePositionStartsUnset) {
    auto* bar = new ZCtrlVerticalScrollbar(nullptr, "V");
    EXPECT_EQ(bar->scrollPosition(), -1);
    bar->setSize(ZSize(10, 100));
    bar->setSizes(300, 100);
    SignalCounter changes;
    bar->positionChangedSignal().connect(&changes, &SignalCounter::on);
    bar->setPosition(0);
    EXPECT_EQ(changes.count, 1) << "0 differs from the unset -1";
    bar->setPosition(0);
    // A vertical bar ignores x, so this offset means position 0. The one after it, -30, is brought
    // up to offset 0 and means the same.
    bar->setThumbOffset(ZPoint(40, 0), false);
    bar->setThumbOffset(ZPoint(0, -30), false);
    EXPECT_EQ(changes.count, 1) << "offsets meaning the current position do nothing";
    // The comparison uses the value as passed in. As -20 differs from 0, the bar lays out and
    // emits, although the position ends at 0 again.
    bar->setPosition(-20);
    EXPECT_EQ(bar->scrollPosition(), 0) << "a negative position comes into range";
    EXPECT_EQ(changes.count, 2);
    bar->setPosition(2000000000);
    EXPECT_EQ(bar->scrollPosition(), 200);
    EXPECT_EQ(bar->thumb()->y(), 69);
    // At 12 positions a step this comes to 24000000000, far beyond a 32-bit int. Wrapped
    // arithmetic could land anywhere in the range, while saturating keeps the bar at its end.
    ZWheelEvent far(0, 0, 0, -2000000000);
    bar->mouseWheel(far);
    EXPECT_EQ(bar->scrollPosition(), 200) << "a huge step count saturates";
    ZWheelEvent back(0, 0, 0, 2000000000);
    bar->mouseWheel(back);
    EXPECT_EQ(bar->scrollPosition(), 0);
    // The overload taking a point moves the control within its parent, and the one taking an int
    // scrolls. Neither touches the other's value.
    bar->setPosition(ZPoint(3, 4));
    EXPECT_EQ(bar->position(), ZPoint(3, 4)) << "a point places the element";
    EXPECT_EQ(bar->scrollPosition(), 0);
    bar->release();
}

// A parent of 20 x 20 with a child control of 40 x 40 painted solid, painted into a white image
// through a context that does not clip children to their parents; what the child left at
// (30, 30) blue.
template <class Parent> bool paintOverflowingChild(Parent* parent) {
    // Takes over the caller's reference to the parent and releases it before returning, so a
    // caller can pass a new object directly.
    parent->setSize(ZSize(20, 20));
    auto* child = new RecordingControl(parent, "child", nullptr);
    child->setSize(ZSize(40, 40));
    auto* solid = new ZGraphicResizeBump(nullptr, "solid");
    child->graphics().appendChild(solid);
    solid->setSize(ZSize(40, 40));
    solid->setImage("#SolidRect");
    solid->setFillStyle(ZFSColor(0xFF0000FFu));
    CPImage image(60, 60, 0xFFFFFFFFu);
    ZDrawContext dc(&image);
    // With the context's own clipping off, whatever still cuts the child must come from the
    // parent's painting.
    dc.clipToParent = false;
    parent->paint(dc);
    parent->release();
    // Red and green must be 0, which keeps the white ground from counting as blue. The point (30,
    // 30) lies outside the 20 x 20 parent but inside the 40 x 40 child.
    const auto blue = [&](int x, int y) {
        return (image.pixel(x, y) & 0xFFFF00u) == 0 && (image.pixel(x, y) & 0xFF) > 240;
    };
    EXPECT_TRUE(blue(10, 10)) << "the child is painted inside its parent";
    return blue(30, 30);
}

TEST(ZCtrlGroup, ClipsItsChildrenWhereAPlainControlDoesNot) {
    EXPECT_TRUE(paintOverflowingChild(new RecordingControl(nullptr, "plain", nullptr)))
        << "a plain control's child overflows";
    EXPECT_FALSE(paintOverflowingChild(new ZCtrlGroup(nullptr, "group")));
}

// A group with a child control at a place and of a size.
struct Fit {
    // A set of bits: vertical is 1, horizontal 2 and both 3. A direction that is not set keeps the
    // group's own extent of 50 or 40.
    int autoSize;
    ZRect child; // x, y, width, height
    ZSize expected;
};

TEST(ZCtrlGroup, AutoSizeFitsTheUnionOfTheChildControlsAndTheOrigin) {
    // The fitted area always takes in the pixel at the origin. A child from -20 to -16 therefore
    // gives -20 to 0, which is 21 pixels, while one from -5 to 4 already covers the origin and
    // gives 10. In the last case the right edge would pass the int range, so the width stops at
    // 2147483647.
    const Fit cases[] = {
        {ZCtrlGroup::kAutoSizeBoth, ZRect(10, 5, 20, 10), ZSize(30, 15)},
        {ZCtrlGroup::kAutoSizeVertical, ZRect(10, 5, 20, 10), ZSize(50, 15)},
        {ZCtrlGroup::kAutoSizeHorizontal, ZRect(10, 5, 20, 10), ZSize(30, 40)},
        {ZCtrlGroup::kAutoSizeNone, ZRect(10, 5, 20, 10), ZSize(50, 40)},
        {ZCtrlGroup::kAutoSizeBoth, ZRect(-5, -3, 10, 10), ZSize(10, 10)},
        {ZCtrlGroup::kAutoSizeBoth, ZRect(-20, -20, 5, 5), ZSize(21, 21)},
        {ZCtrlGroup::kAutoSizeBoth, ZRect(2000000000, 0, 2000000000, 1), ZSize(2147483647, 1)},
    };
    for (const Fit& c : cases) {
        SCOPED_TRACE(c.child.left);
        auto* group = new ZCtrlGroup(nullptr, "g");
        group->setSize(ZSize(50, 40));
        // Set before the child exists, so that placing and sizing the child is what makes the
        // group fit itself. The test never asks for a fit directly.
        group->setAutoSize(c.autoSize);
        auto* graphic = new ZGraphicBase(nullptr, "big");
        group->graphics().appendChild(graphic);
        graphic->setSize(ZSize(500, 500));
        auto* child = new RecordingControl(group, "c", nullptr);
        child->setPosition(ZPoint(c.child.left, c.child.top));
        child->setSize(ZSize(c.child.right, c.child.bottom));
        EXPECT_EQ(group->size(), c.expected) << "graphics are not counted";
        group->release();
    }
}

TEST(ZCtrlGroup, AJustifiedChildKeepsItsFittedGroupStable) {
    auto* outer = new ZCtrlGroup(nullptr, "outer");
    outer->setAutoSize(ZCtrlGroup::kAutoSizeBoth);
    auto* group = new ZCtrlGroup(outer, "g");
    group->setAutoSize(ZCtrlGroup::kAutoSizeBoth);
    group->setSize(ZSize(50, 40));
    auto* filler = new RecordingControl(group, "filler", nullptr);
    // A child justified both ways takes the group's size, while the group takes its size from its
    // children. The test pins down that this circle settles.
    filler->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
    filler->realign(group);
    ASSERT_EQ(filler->size(), ZSize(50, 40));
    auto* other = new RecordingControl(group, "other", nullptr);
    // The filler counts in the fit at the group's present size, so the group can grow but not
    // shrink. It widens to 60 and then deepens to 70, and stays at 60 x 70 when the other child
    // goes back to 5 x 5.
    const struct {
        ZSize other;
        ZSize group;
    } steps[] = {{ZSize(10, 10), ZSize(50, 40)},
                 {ZSize(60, 10), ZSize(60, 40)},
                 {ZSize(60, 70), ZSize(60, 70)},
                 {ZSize(5, 5), ZSize(60, 70)}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.other.width);
        other->setSize(s.other);
        EXPECT_EQ(group->size(), s.group);
        EXPECT_EQ(filler->size(), s.group) << "the justified child follows the group";
        EXPECT_EQ(outer->size(), s.group) << "the change went up to the outer group";
    }
    outer->release();
}

TEST(ZCtrlGroup, TheAutoSizeAttributeReadsWithoutCaseAndWritesItsOwnSpelling) {
    // One group serves all the cases in order. The null case reads a layout with no AutoSize and
    // must keep the 2 left by the case before it.
    const struct {
        const char* attribute; // null: none
        int autoSize;
        const char* written; // null: not written
    } cases[] = {
        {"both", 3, "Both"},        {"VERTICAL", 1, "Vertical"},   {"Horizontal", 2, "Horizontal"},
        {"bOTh", 3, "Both"},        {"sideways", 2, "Horizontal"}, // other values keep the current one
        {nullptr, 2, "Horizontal"},
    };
    auto* group = new ZCtrlGroup(nullptr, nullptr);
    group->setAutoSize(ZCtrlGroup::kAutoSizeHorizontal);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute ? c.attribute : "-");
        // Cases expecting 3 start from 1, so the layout has to change the value. The others start
        // from the expected value, which gives "sideways" a 2 to keep.
        if (c.attribute)
            group->setAutoSize(c.autoSize == 3 ? 1 : c.autoSize);
        const std::string layout = std::string("<ZCtrlGroup") +
                                   (c.attribute ? std::string(" AutoSize='") + c.attribute + "'" : "") + "/>";
        ASSERT_TRUE(group->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        EXPECT_EQ(group->autoSize(), c.autoSize);
        EXPECT_TRUE(group->shouldWrite());
        const std::string written = writeLayout(*group);
        EXPECT_NE(written.find(std::string("AutoSize=\"") + c.written + "\""), std::string::npos) << written;
        EXPECT_EQ(written.find("MouseSelectable"), std::string::npos) << "false is a group's default";
    }
    // With AutoSize off, a name alone decides whether the group is worth writing, and the
    // attribute itself is left out.
    group->setAutoSize(0);
    EXPECT_FALSE(group->shouldWrite()) << "no AutoSize and no name";
    group->setName("named");
    EXPECT_TRUE(group->shouldWrite());
    EXPECT_EQ(writeLayout(*group).find("AutoSize"), std::string::npos);
    group->setMouseSelectable(true);
    EXPECT_NE(writeLayout(*group).find("MouseSelectable=\"True\""), std::string::npos);
    group->release();

    // A scroll area fits both ways from its construction, so it is written even without a name.
    auto* pane = new ZCtrlScrollArea();
    EXPECT_EQ(pane->autoSize(), ZCtrlGroup::kAutoSizeBoth);
    EXPECT_TRUE(pane->shouldWrite());
    pane->release();
}

} // namespace
