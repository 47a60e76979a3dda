// The window on the headless backend: dirty rectangles, painting, focus and the pairing of
// button events, hover, dragging, wheel and keys, and the tool tip on an injected clock.
#include "CPMempool.h"
#include "CPTimer.h"
#include "ZBlitModes.h"
#include "ZCtrlToolTip.h"
#include "ZDrawContext.h"
#include "ZGraphicText.h"
#include "ZWindowTestControls.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The time in milliseconds that CPOSTimer sees in these tests. It moves only in SetUp() and
// advance(), so no test waits in real time.
std::uint64_t gNow = 0;
std::uint64_t fakeClock() {
    return gNow;
}

// Holds a shown 100 x 80 headless window with A at (10, 10) and B at (50, 10), both 20 x 20, so A
// covers columns 10 to 29 and B 50 to 69. A point such as (90, 70) hits neither. The controls
// write into log, which outlives them because TearDown() releases the window while the members
// still exist.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        gNow = 1000000;
        CPOSTimer::setClock(&fakeClock);
        win = new RecordingWindow(&log);
        win->setSize(ZSize(100, 80));
        win->show();
        a = add("A", ZPoint(10, 10));
        b = add("B", ZPoint(50, 10));
        // Cleared last, so a test starts without records from the set-up.
        log.clear();
    }
    void TearDown() override {
        // The release comes before the final check, which expects that no backend stays active
        // once the window is gone.
        win->release();
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
        EXPECT_EQ(cposActiveBackend(), nullptr);
    }
    RecordingControl* add(const char* name, ZPoint at, ZSize size = ZSize(20, 20), ZCtrlBase* parent = nullptr) {
        auto* c = new RecordingControl(parent ? parent : win, name, &log);
        c->setPosition(at);
        c->setSize(size);
        return c;
    }
    // Hands over the records since the last call and empties the log, so each expectation lists
    // only the events of its own step.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // Changing the clock fires nothing by itself, so the due timers are run here.
    void advance(std::uint64_t ms) {
        gNow += ms;
        CPOSTimer::fireDueTimers();
    }

    std::vector<std::string> log;
    RecordingWindow* win = nullptr;
    RecordingControl* a = nullptr;
    RecordingControl* b = nullptr;
};

using Rects = std::vector<ZRect>;

TEST_F(Window, DirtyRectanglesMergeOnlyWhenAnEarlierOneLiesInsideALaterOne) {
    struct Case {
        const char* what;
        Rects added;
        Rects listed;
        Rects merged;
    };
    // Right and bottom are included, so the window ends at 99, 79. invalidateRect() drops a
    // rectangle with a negative left edge or swapped edges and clips the rest. Merging removes an
    // entry only when a later one encloses it: in the chain, (5, 5, 6, 6) and (4, 4, 8, 8) vanish
    // into (0, 0, 9, 9), while large then small stays two.
    const Case cases[] = {
        {"small then large", {{10, 10, 20, 20}, {0, 0, 50, 50}}, {{10, 10, 20, 20}, {0, 0, 50, 50}}, {{0, 0, 50, 50}}},
        {"large then small", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}, {10, 10, 20, 20}},
         {{0, 0, 50, 50}, {10, 10, 20, 20}}},
        {"overlapping", {{0, 0, 30, 30}, {20, 20, 50, 50}}, {{0, 0, 30, 30}, {20, 20, 50, 50}},
         {{0, 0, 30, 30}, {20, 20, 50, 50}}},
        {"a chain", {{5, 5, 6, 6}, {4, 4, 8, 8}, {0, 0, 9, 9}, {60, 0, 61, 1}}, {{5, 5, 6, 6}, {4, 4, 8, 8}, {0, 0, 9, 9}, {60, 0, 61, 1}},
         {{0, 0, 9, 9}, {60, 0, 61, 1}}},
        {"invalid ones dropped", {{-1, 0, 10, 10}, {10, 10, 5, 20}, {0, 10, 10, 5}}, {}, {}},
        {"clipped to the window", {{90, 70, 500, 500}, {200, 0, 300, 10}}, {{90, 70, 99, 79}}, {{90, 70, 99, 79}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Painting empties the list, so nothing from the set-up or the previous case is counted.
        win->paintDirtyRects();
        for (const ZRect& r : c.added)
            win->invalidateRect(r);
        EXPECT_EQ(win->dirtyRects(), c.listed);
        win->mergeDirtyRects();
        EXPECT_EQ(win->dirtyRects(), c.merged);
    }
}

TEST_F(Window, RedrawAddsWithoutTheCheckButClipped) {
    win->paintDirtyRects();
    win->backBuffer().bitmap()->fill(0xFF000000u);
    // Pixel (7, 15) lies between the swapped edges 5 and 10, so it would change if the edges were
    // put in order instead.
    win->redrawRect(ZRect(10, 10, 5, 20));
    EXPECT_EQ(win->backBuffer().pixel(7, 15), 0xFF000000u) << "an inverted rectangle covers no pixel of the window";
    // invalidateRect() drops this rectangle for its -1, whereas redrawRect() clips it to 0. The
    // right edge is included, so column 10 is painted and column 11 is not.
    win->redrawRect(ZRect(-1, 0, 10, 10));
    EXPECT_TRUE(win->dirtyRects().empty()) << "painted at once";
    EXPECT_EQ(win->backBuffer().pixel(0, 0) & 0xFFFFFF, 0xd0d0d0u);
    EXPECT_EQ(win->backBuffer().pixel(10, 10) & 0xFFFFFF, 0xd0d0d0u);
    EXPECT_EQ(win->backBuffer().pixel(11, 10), 0xFF000000u);
}

TEST_F(Window, PaintFillsEachDirtyRectangleThenPaintsTheTreeAndEmptiesThePool) {
    win->paintDirtyRects();
    int paints = 0;
    a->onPaint = [&] { ++paints; };
    win->backBuffer().bitmap()->fill(0xFF000000u);
    // The counter falls again when nodes return, so it tells how many are in use: two
    // invalidations add two, and the paint must bring it back to this value.
    const int before = cpRectNodePool().totalAllocs();
    win->invalidateRect(ZRect(0, 0, 15, 15));
    win->invalidateRect(ZRect(0, 0, 40, 40));
    EXPECT_EQ(cpRectNodePool().totalAllocs(), before + 2);
    win->paintDirtyRects();
    EXPECT_EQ(cpRectNodePool().totalAllocs(), before) << "every node goes back to the pool";
    EXPECT_TRUE(win->dirtyRects().empty());
    EXPECT_EQ(win->backBuffer().pixel(5, 5) & 0xFFFFFF, 0xd0d0d0u);
    EXPECT_EQ(paints, 1) << "the smaller rectangle merged into the larger one";
    EXPECT_EQ(win->backBuffer().pixel(41, 41), 0xFF000000u) << "outside every dirty rectangle nothing changes";
}

TEST_F(Window, InvalidationsRaisedWhilePaintingWaitForTheNextPaint) {
    win->paintDirtyRects();
    int paints = 0;
    // Only the first paint invalidates, so the second one can leave the list empty. The rectangle
    // waiting in between is A's own area, from 10 to 10 + 20 - 1 = 29.
    a->onPaint = [&] {
        if (++paints == 1)
            a->invalidateAll();
    };
    win->invalidateRect(ZRect(0, 0, 99, 79));
    win->paintDirtyRects();
    EXPECT_EQ(win->dirtyRects(), (Rects{{10, 10, 29, 29}}));
    win->paintDirtyRects();
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(win->dirtyRects().empty());
}

TEST(WindowWithoutOSWindow, KeepsOneWholeWindowRectangle) {
    cposSetBackendPreference("headless");
    auto* win = new ZWindow(nullptr, "closed");
    win->setSize(ZSize(30, 20));
    EXPECT_EQ(win->osWindow(), 0u);
    // show() is not called, so there is no OS window. A thousand small rectangles must collapse
    // into one for the whole 30 x 20 window instead of piling up.
    for (int i = 0; i < 1000; ++i)
        win->invalidateRect(ZRect(i % 10, 0, i % 10 + 1, 1));
    EXPECT_EQ(win->dirtyRects(), (Rects{{0, 0, 29, 19}}));
    win->release();
    cposSetBackendPreference(nullptr);
}

TEST_F(Window, ButtonsPairAndAFocusLossSendsTheSyntheticUp) {
    // The window point (15, 12) less A's origin (10, 10) gives the local point 5, 2. The focus
    // moves before the press is delivered.
    EXPECT_EQ(win->onLButtonDown(mouse(kButtonLeft, 15, 12)), 1);
    EXPECT_EQ(take(), (std::vector<std::string>{"A gained -", "win changed - A", "A down 15 12 5 2 1"}));
    EXPECT_EQ(win->focus(), a);
    EXPECT_EQ(win->waitingForUp(), a);
    bool emptyInUp = false;
    // The hook reads the slot while the up event is being handled. With the slot already empty, a
    // handler that moves the focus cannot cause a second up for the same press.
    a->onUp = [&] { emptyInUp = win->waitingForUp() == nullptr; };
    int signals = 0;
    int context = 0;
    win->windowFocusChangedSignal().connect(&context, [](void* c, void*) { ++*static_cast<int*>(c); });
    // Losing the OS focus first sends A an up at -1, -1 with the buttons of the press, and only
    // then the focus loss, so A is not left waiting for an up.
    win->onKillFocus();
    EXPECT_TRUE(emptyInUp) << "the waiting slot is empty before the up event is sent";
    EXPECT_EQ(take(), (std::vector<std::string>{"A up -1 -1 -1 -1 1", "A lost -", "win changed A -"}));
    signals = context;
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(win->focus(), nullptr);
    win->onLButtonUp(mouse(0, 15, 12));
    EXPECT_EQ(take(), (std::vector<std::string>{"win up 15 12"})) << "the real up goes to the window";
}

TEST_F(Window, TheSyntheticUpKeepsTheModifiersOfAnyLeftOrRightPress) {
    struct Case {
        int buttons;
        bool right;
        const char* up;
    };
    // The last number is the button mask of the press: shift adds 64 to left 1 for 65, and control
    // adds 32 to right 2 for 34. The kind of up follows the call the press came through, so both
    // buttons, 3, through onLButtonDown() end in a left up.
    const Case cases[] = {
        {kButtonLeft, false, "A up -1 -1 -1 -1 1"},
        {kButtonRight, true, "A rup -1 -1 -1 -1 2"},
        {kButtonLeft | kShift, false, "A up -1 -1 -1 -1 65"},
        {kButtonRight | kControl, true, "A rup -1 -1 -1 -1 34"},
        {kButtonLeft | kButtonRight, false, "A up -1 -1 -1 -1 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        if (c.right)
            win->onRButtonDown(mouse(c.buttons, 12, 12));
        else
            win->onLButtonDown(mouse(c.buttons, 12, 12));
        take();
        win->setFocus(b);
        const std::vector<std::string> got = take();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], c.up);
        EXPECT_EQ(win->waitingForUp(), nullptr);
        // With the focus dropped, A gains it afresh in the next case.
        win->setFocus(nullptr);
        take();
    }
}

TEST_F(Window, ButtonsOverNoControlAndDoubleClicks) {
    // RecordingWindow does not record a left press or a right up, so those two calls leave no line
    // in the expected list.
    win->onRButtonDown(mouse(kButtonRight, 90, 70));
    win->onRButtonUp(mouse(0, 90, 70));
    win->onLButtonDown(mouse(kButtonLeft, 90, 70));
    win->onLButtonUp(mouse(0, 90, 70));
    win->onLButtonDblClk(mouse(kButtonLeft, 90, 70));
    win->onLButtonUp(mouse(0, 90, 70));
    // A double click counts as a press: B gains the focus first and then waits for the up.
    win->onLButtonDblClk(mouse(kButtonLeft, 55, 15));
    EXPECT_EQ(take(), (std::vector<std::string>{"win rdown 90 70", "win up 90 70", "win dblclick 90 70", "win up 90 70",
                                                "B gained -", "win changed - B", "B dblclick 55 15 5 5 1"}));
    EXPECT_EQ(win->waitingForUp(), b);
    win->onLButtonUp(mouse(0, 55, 15));
    EXPECT_EQ(win->waitingForUp(), nullptr);
}

TEST_F(Window, SetFocusStopsWhenAHandlerMovedTheFocus) {
    RecordingControl* c = add("C", ZPoint(10, 50));
    win->setFocus(a);
    take();
    // The focus already points to B when A hears of its loss, so the nested call moves it from B
    // to C. The outer call then stops because B no longer holds the focus, yet it still returns
    // true.
    a->onFocusLost = [&] { win->setFocus(c); };
    EXPECT_TRUE(win->setFocus(b));
    EXPECT_EQ(win->focus(), c);
    EXPECT_EQ(take(), (std::vector<std::string>{"A lost B", "B lost C", "C gained B", "win changed B C"}))
        << "the outer change stops: B gains nothing and nobody hears of A to B";
    // The handler is taken off before the local c it refers to goes out of scope. Giving the focus
    // to its present holder returns false.
    a->onFocusLost = nullptr;
    EXPECT_FALSE(win->setFocus(c));
}

TEST_F(Window, TakeFocusGoesThroughTheWindowAboveTheControl) {
    RecordingControl* inner = add("I", ZPoint(2, 2), ZSize(5, 5), b);
    inner->takeFocus();
    EXPECT_EQ(win->focus(), inner) << "a control nested below another reaches the window too";
    a->takeFocus();
    EXPECT_EQ(win->focus(), a);
    // It has no parent to hold it, so the test releases it itself.
    auto* loose = new RecordingControl(nullptr, "L", &log);
    loose->takeFocus();
    EXPECT_EQ(win->focus(), a) << "a control outside any window moves nothing";
    loose->release();
}

TEST_F(Window, DraggingAnEmptyAreaMovesAMouseSelectableWindowOnly) {
    win->setPosition(ZPoint(100, 100));
    // The window moves by as much as the mouse: from (90, 70) to (95, 60) is +5, -10, which takes
    // (100, 100) to (105, 90). The x kept by CPWidget has to agree with the window's own x().
    for (bool selectable : {true, false}) {
        SCOPED_TRACE(selectable);
        win->setMouseSelectable(selectable);
        win->setPosition(ZPoint(100, 100));
        win->onLButtonDown(mouse(kButtonLeft, 90, 70));
        win->onMouseMove(mouse(kButtonLeft, 95, 60));
        win->onLButtonUp(mouse(0, 95, 60));
        EXPECT_EQ(win->position(), selectable ? ZPoint(105, 90) : ZPoint(100, 100));
        EXPECT_EQ(win->CPWidget::x(), win->x());
    }
    take();
    // After the press A receives the moves even far outside its area and even when the button mask
    // changes. Local coordinates still count from its origin: 80 - 10 = 70.
    win->onLButtonDown(mouse(kButtonLeft, 12, 12));
    win->onMouseMove(mouse(kButtonLeft, 80, 70));
    win->onMouseMove(mouse(kButtonRight, 81, 70));
    EXPECT_EQ(take(), (std::vector<std::string>{"A gained -", "win changed - A", "A down 12 12 2 2 1",
                                                "A move 80 70 70 60 1", "A move 81 70 71 60 2"}));
}

TEST_F(Window, HoverWheelAndKeys) {
    // On a change of control the leave comes before the enter and carries the new mouse point in
    // the old control's coordinates: 55 - 10 = 45.
    win->onMouseMove(mouse(0, 12, 12));
    win->onMouseMove(mouse(0, 13, 12));
    win->onMouseWheel(mouse(0, 13, 12, 2));
    win->onMouseMove(mouse(0, 55, 12));
    EXPECT_EQ(take(), (std::vector<std::string>{"A enter 12 12 2 2 0", "A hover 13 12 3 2 0", "A wheel 2",
                                                "A leave 55 12 45 2 0", "B enter 55 12 5 2 0"}));
    win->onMouseMove(mouse(0, 90, 70));
    win->onMouseWheel(mouse(0, 90, 70, -1));
    EXPECT_EQ(take(), (std::vector<std::string>{"B leave 90 70 40 60 0", "win wheel -1 0"}));
    CPKeyEvent key;
    key.key = 0x41;
    EXPECT_EQ(win->onKeyDown(key), 0) << "no focus: the window's own keyDown";
    win->setFocus(b);
    take();
    // The 7 comes from RecordingControl::keyDown(), so the window must pass the result on. The
    // control has no keyUp of its own, hence 0 and no record.
    EXPECT_EQ(win->onKeyDown(key), 7);
    EXPECT_EQ(win->onKeyUp(key), 0);
    EXPECT_EQ(take(), (std::vector<std::string>{"B key 65"}));
}

TEST_F(Window, ClearDropsEveryReference) {
    auto* tip = new ZCtrlToolTip(win, "tip");
    tip->setSize(ZSize(10, 5));
    a->toolTip().setText("a");
    // This reference keeps A alive through clear(), so its count and parent can still be read. The
    // press, the move and the tip then make A the focused, waiting, hovered and current control,
    // each of which clear() has to undo.
    a->addRef();
    win->onLButtonDown(mouse(kButtonLeft, 12, 12));
    win->onMouseMove(mouse(0, 12, 12));
    advance(1000);
    ASSERT_EQ(tip->current(), a);
    win->clear();
    EXPECT_EQ(win->focus(), nullptr);
    EXPECT_EQ(win->hovered(), nullptr);
    EXPECT_EQ(win->waitingForUp(), nullptr);
    EXPECT_EQ(win->childCount(), 0u);
    EXPECT_EQ(a->refCount(), 1) << "only the test's own reference is left";
    EXPECT_EQ(a->parentElement(), nullptr);
    a->release();
}

TEST_F(Window, ExecuteBlitClipsAgainstBothImages) {
    CPImage source(10, 10, 0xFF112233u);
    CPImage target(20, 20, 0xFF000000u);
    ZBMCopy copy;
    struct Case {
        int dstX, dstY;
        int x, y, w, h, srcX, srcY;
    };
    // The request is clipped in place. Starting at -3 cuts three columns, which leaves width 7 and
    // srcX 3; at 15 only 5 of 10 fit into the 20 x 20 target. At 25 nothing is visible, and w 0
    // marks that case as one whose request is not compared.
    const Case cases[] = {{-3, 5, 0, 5, 7, 10, 3, 0}, {25, 0, 0, 0, 0, 0, 0, 0}, {15, 15, 15, 15, 5, 5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dstX);
        ZBlitRequest r;
        r.source = &source;
        r.mode = &copy;
        r.dstX = c.dstX;
        r.dstY = c.dstY;
        r.width = 10;
        r.height = 10;
        win->executeBlit(target, r);
        if (c.w == 0)
            continue;
        EXPECT_EQ(r.dstX, c.x);
        EXPECT_EQ(r.dstY, c.y);
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.height, c.h);
        EXPECT_EQ(r.srcX, c.srcX);
        EXPECT_EQ(r.srcY, c.srcY);
    }
}

// ---- the tool tip ----

class ToolTip : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        tip = new ZCtrlToolTip(win, "tip");
        // The expected positions are built from this 30 x 8 size. A gets the offset (4, 3) below;
        // the others keep their default, which the tests take to be 5 both ways.
        tip->setSize(ZSize(30, 8));
        tip->hide();
        a->toolTip().setText("alpha");
        a->toolTip().setOffset(ZPoint(4, 3));
        b->toolTip().setText("beta");
        low = add("low", ZPoint(10, 50));
        low->toolTip().setText("low");
        take();
    }
    void move(int x, int y) { win->onMouseMove(mouse(0, x, y)); }
    ZCtrlToolTip* tip = nullptr;
    RecordingControl* low = nullptr;
};

TEST_F(ToolTip, ShowsAfterASecondOfRestAboveTheMouse) {
    move(15, 25);
    advance(999);
    EXPECT_FALSE(tip->isVisible());
    advance(1);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->current(), a);
    EXPECT_EQ(tip->position(), ZPoint(15 + 4, 25 - (8 + 3)));
    advance(9999);
    EXPECT_TRUE(tip->isVisible());
    advance(1);
    EXPECT_FALSE(tip->isVisible()) << "ten seconds after it appeared";
}

TEST_F(ToolTip, BelowNearTheTopAndLeftNearTheRightEdge) {
    // Above the mouse the tip would start at 10 - (8 + 3) = -1, outside the window, so it goes to
    // 10 + 3 = 13.
    move(15, 10);
    advance(1000);
    EXPECT_EQ(tip->position(), ZPoint(19, 13)) << "below the mouse";
    // The empty spot ends the first tip before B is moved. At (80, 55) a tip on the right would
    // reach 80 + 5 + 30 = 115, past the width of 100.
    move(90, 70);
    b->setPosition(ZPoint(75, 50));
    move(80, 55);
    advance(1000);
    ASSERT_EQ(tip->current(), b);
    EXPECT_EQ(tip->position(), ZPoint(80 - 5 - 30, 55 - 13)) << "left of the mouse";
}

TEST_F(ToolTip, FollowsToAnotherControlAtOnceAndHidesOverNothing) {
    move(15, 25);
    advance(1000);
    ASSERT_TRUE(tip->isVisible());
    move(15, 55);
    EXPECT_EQ(tip->current(), low) << "no second wait";
    EXPECT_TRUE(tip->isVisible());
    // Empties the list, so its first entry afterwards comes from hiding the tip.
    win->paintDirtyRects();
    move(95, 75);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->current(), nullptr);
    const Rects dirty = win->dirtyRects();
    ASSERT_FALSE(dirty.empty()) << "hiding invalidates the area the tip covered";
    EXPECT_EQ(dirty[0], tip->frame());
}

TEST_F(ToolTip, SmallMovesDoNotRestartTheWait) {
    move(15, 15);
    advance(600);
    move(16, 16); // about 1.4 pixels farther from the origin
    advance(400);
    EXPECT_TRUE(tip->isVisible()) << "a new control starts the wait, small moves do not";
    tip->hide();
    move(16, 16);
    advance(600);
    // This step is about 8.5 pixels long and the second counts from here: 400 ms is too early, 400
    // + 600 is enough.
    move(22, 22);
    advance(400);
    EXPECT_FALSE(tip->isVisible()) << "8 pixels restart it";
    advance(600);
    EXPECT_TRUE(tip->isVisible());
}

TEST_F(ToolTip, DisabledOrWithoutTextNeverShows) {
    a->toolTip().setText("");
    move(15, 25);
    advance(1000);
    EXPECT_FALSE(tip->isVisible());
    // B has a text, so only the disabled tip keeps it from showing.
    tip->setEnabled(false);
    move(55, 25);
    advance(1000);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(ToolTip, TheEnabledAttributeReadsAndWritesOnlyWhenFalse) {
    auto* read = new ZWindow(nullptr, "w");
    const std::string layout = "<ZWindow Width='40' Height='30'><ZCtrlToolTip Name='t' enabled='false'/></ZWindow>";
    ASSERT_TRUE(read->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
    auto* t = dynamic_cast<ZCtrlToolTip*>(read->childOfClass("ZCtrlToolTip"));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->enabled());
    // The copy keeps the disabled state, and its timer signal has to be connected to the copy
    // itself. It belongs to no window, so it is released separately.
    ZCtrlToolTip* copy = static_cast<ZCtrlToolTip*>(t->clone());
    EXPECT_FALSE(copy->enabled());
    EXPECT_TRUE(copy->timer().signal().isConnected(copy));
    copy->release();
    read->release();
}

TEST_F(Window, TheTipTakesTheSizeOfItsTextGraphicAndItsMargins) {
    if (!std::ifstream("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf").good())
        GTEST_SKIP() << "Liberation Sans (fonts-liberation) is not installed";
    const std::string layout =
        "<ZWindow><Size width='160' height='90'/>"
        "<ZCtrlToolTip Name='tip' Visible='False'><Size width='3' height='3'/>"
        "<ZGraphicText Name='#Text'><ZAlignment AlignLeft='True' AlignVJustify='True' LeftOffset='4.9' TopOffset='2'"
        " BottomOffset='3' RightOffset='50'/><Font Family='Liberation Sans' PixelSize='12'/></ZGraphicText>"
        "</ZCtrlToolTip>"
        "<ZCtrlToolTip Name='spot'><Position x='20' y='50'/><Size width='40' height='25'/>"
        "<ZGraphicRect><ZAlignment AlignHJustify='True' AlignVJustify='True'/></ZGraphicRect>"
        "<ZToolTipInfo Text='Room size'/></ZCtrlToolTip></ZWindow>";
    // A second window under the same fake clock; the fixture does not release it. 'spot' is a
    // ZCtrlToolTip too but only serves as the control under the mouse: (25, 60) lies in its 40 x
    // 25 area from (20, 50). childOfClass() has to return the other one, which holds #Text.
    auto* w = new ZWindow(nullptr, "w");
    ASSERT_TRUE(w->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
    auto* tip = dynamic_cast<ZCtrlToolTip*>(w->childOfClass("ZCtrlToolTip"));
    ASSERT_NE(tip, nullptr);
    auto* text = dynamic_cast<ZGraphicText*>(tip->graphics().childByName("#Text"));
    ASSERT_NE(text, nullptr);
    const ZSize measured = text->measureText("Room size");
    w->onMouseMove(mouse(0, 25, 60));
    advance(1000);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(text->text(), "Room size");
    // The 3 x 3 from the layout gives way to the text size plus margins; a text of 50 x 14 would
    // give 54 x 19.
    EXPECT_EQ(tip->size(), ZSize(measured.width + 4, measured.height + 2 + 3))
        << "left offset truncated, no right offset for a left-aligned text, both for a justified height";
    EXPECT_EQ(tip->position(), ZPoint(30, 60 - (tip->height() + 5)));
    w->release();
}

} // namespace
