// The faders on the headless backend: value and signal rules, handle geometry per class, and
// scripted mouse and wheel input (with the modifier state the OS layer reports) through a window.
#include "CPEventPump.h"
#include "CPTimer.h"
#include "ZCtrlHorizontalFader.h"
#include "ZCtrlHorizontalResizeFader.h"
#include "ZCtrlInverseVerticalResizeFader.h"
#include "ZCtrlVerticalFader.h"
#include "ZCtrlVerticalResizeFader.h"
#include "ZFSColor.h"
#include "ZGUIClassFactory.h"
#include "ZGraphicGroup.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"
#include "os/headless/CPHeadlessScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Milliseconds since an arbitrary start. The clock advances only when the fixture adds to it, so
// whether two presses count as a double click does not depend on how fast the test machine runs.
std::uint64_t gNow = 0;
std::uint64_t fakeClock() {
    return gNow;
}

// Counts emissions and records the value and the handle place each receiver saw.
struct Listener {
    int emits = 0;
    // Lies outside the 0 to 1 that a fader settles on, so a listener that was not called cannot be
    // mistaken for one that saw a value.
    float lastValue = -1.0f;
    ZPoint handleAtEmit;
    // The signal passes the address of a fader pointer, hence the cast to a pointer to pointer and
    // the extra dereference. Value and handle are read during the call, which catches the state
    // halfway through setValue: the value already new, the handle still at its old place.
    static void onChange(void* context, void* argument) {
        auto* self = static_cast<Listener*>(context);
        auto* fader = *static_cast<ZCtrlFader**>(argument);
        ++self->emits;
        self->lastValue = fader->value();
        self->handleAtEmit = fader->handle()->position();
    }
};

// A graphic hit wherever its rectangle lies.
ZGraphicBase* addGraphic(ZGraphicBase* parent, const char* name, ZPoint at, ZSize size) {
    // Positions are relative to the parent, so a handle at (0, 0) in a track at (2, 2) starts in
    // the track's corner, not the fader's.
    auto* g = new ZGraphicBase(nullptr, name);
    parent->appendChild(g);
    g->setPosition(at);
    g->setSize(size);
    return g;
}

class Fader : public ::testing::Test {
protected:
    // The backend and the clock are chosen before the window exists, so that the window is created
    // on them. The check on osWindow matters because inject addresses its events by that id.
    void SetUp() override {
        cposSetBackendPreference("headless");
        gNow = 1000000;
        CPOSTimer::setClock(&fakeClock);
        win = new ZWindow(nullptr, "win");
        win->setSize(ZSize(200, 160));
        win->show();
        ASSERT_NE(win->osWindow(), 0u);
    }
    // The window goes first, while the backend and clock it was made with are still in place.
    // Faders a test left in the window go with it.
    void TearDown() override {
        win->release();
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
    }
    // A fader at (10, 10) of the window with a track at (2, 2) and a handle inside the track.
    template <class F> F* make(ZSize faderSize, ZSize trackSize, ZSize handleSize) {
        // With the usual sizes, a track of 56 by 16 at (2, 2) in a fader of 60 by 20, a border of
        // 2 pixels stays free around the track.
        auto* f = new F(win, "fader");
        f->setPosition(ZPoint(10, 10));
        ZGraphicBase* t = addGraphic(&f->graphics(), "Track", ZPoint(2, 2), trackSize);
        addGraphic(t, "Handle", ZPoint(0, 0), handleSize);
        f->setSize(faderSize);
        // Connected last, after the graphics and the size are in place. A test that counts
        // emissions still has to reset the count, because its own start value may emit.
        f->valueChanged().connect(&listener, &Listener::onChange);
        return f;
    }
    // Goes the whole way a real event takes, from the OS layer through the pump to the window. The
    // pump runs before this returns, so a test can check the fader on the next line.
    void inject(CPOSEvent::Type type, int button, int x, int y, int state) {
        CPOSEvent e;
        e.type = type;
        e.window = win->osWindow();
        e.button = button;
        e.x = x;
        e.y = y;
        e.state = state;
        // Each event is 10 ms later than the one before, and the shared clock moves along, so that
        // event stamps and timers agree.
        e.time = static_cast<std::uint32_t>(gNow += 10);
        cposHeadlessInject(e);
        cpIdlePump();
    }
    // Points are in window coordinates; mods are the modifier keys held.
    // Presses lie a second apart, so that none pairs with the one before into a double click.
    void press(int x, int y, int mods = 0) {
        gNow += 1000;
        inject(CPOSEvent::kButtonPress, kOSButtonLeft, x, y, mods);
    }
    void move(int x, int y, int mods = 0) {
        // The button is part of the state during a move and also in lift, where it counts as still
        // held at the moment of release. A press carries the modifiers alone, because the state
        // describes what was held before the event.
        inject(CPOSEvent::kMotion, kOSButtonNone, x, y, mods | kButtonLeft);
    }
    void lift(int x, int y, int mods = 0) {
        inject(CPOSEvent::kButtonRelease, kOSButtonLeft, x, y, mods | kButtonLeft);
    }
    // The window hands wheel steps to the control under the mouse.
    void wheel(int x, int y, bool up) {
        // The plain motion comes first so that the window knows which control lies under the
        // mouse. One wheel step is then a press and a release of a wheel button.
        inject(CPOSEvent::kMotion, kOSButtonNone, x, y, 0);
        inject(CPOSEvent::kButtonPress, up ? kOSButtonWheelUp : kOSButtonWheelDown, x, y, 0);
        inject(CPOSEvent::kButtonRelease, up ? kOSButtonWheelUp : kOSButtonWheelDown, x, y, 0);
    }

    ZWindow* win = nullptr;
    // Faders keep a pointer to this member. It outlives them because TearDown releases the window
    // before the fixture's members are destroyed.
    Listener listener;
};

// The travel is the track's width less the handle's, 56 - 20 = 36 pixels, so 0.5 puts the handle
// at x 18 and 0.25 at x 9.
TEST_F(Fader, SetValueClampsReadsNanAsZeroAndEmitsOnlyOnAChangeBeforeTheHandleMoves) {
    auto* f = make<ZCtrlHorizontalFader>(ZSize(60, 20), ZSize(56, 16), ZSize(20, 16));
    struct Step {
        float set;
        float value;
        int emits;
        int handleX;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The steps build on each other, and the order carries the meaning: 1.4 is clamped to 1.0, so
    // setting 1.0 next is no change and emits nothing. In the same way NaN becomes 0, and the -3.0
    // after it, clamped to 0, stays silent.
    const Step steps[] = {
        {1.4f, 1.0f, 1, 36}, {1.0f, 1.0f, 0, 36},  {nan, 0.0f, 1, 0},       {-3.0f, 0.0f, 0, 0},
        {0.5f, 0.5f, 1, 18}, {0.25f, 0.25f, 1, 9}, {INFINITY, 1.0f, 1, 36}, {-INFINITY, 0.0f, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        // Taken before the call so that it can be compared with the place the listener saw. A
        // handle moved before the signal would show up as the new x there.
        const ZPoint before = f->handle()->position();
        listener.emits = 0;
        f->setValue(s.set);
        EXPECT_EQ(f->value(), s.value);
        EXPECT_EQ(listener.emits, s.emits);
        if (s.emits) {
            EXPECT_EQ(listener.lastValue, s.value);
            EXPECT_EQ(listener.handleAtEmit, before) << "listeners see the value before the handle moves";
        }
        EXPECT_EQ(f->handle()->position(), ZPoint(s.handleX, 0));
    }
}

// Rectangles include their last pixel: a handle 20 wide at x 18 is 18 to 37. Vertical faders count
// from the bottom, so with a travel of 100 - 20 = 80 the value 0.25 puts the top at 0.75 * 80 =
// 60.
TEST_F(Fader, HandleGeometryPerClass) {
    struct Case {
        const char* cls;
        ZSize track;
        ZSize handle;
        float value;
        ZRect expected; // the handle's frame in the track
    };
    // Resize faders have no handle size along their axis, since the value makes it: 0.5 of 56
    // gives a width of 28 (0 to 27), and 0.3 of 100 gives a height of 30. The vertical one grows
    // up from the bottom (70 to 99), the inverse one down from the top (0 to 29).
    const Case cases[] = {
        {"ZCtrlHorizontalFader", {56, 16}, {20, 16}, 0.5f, {18, 0, 37, 15}},
        {"ZCtrlHorizontalFader", {56, 16}, {20, 16}, 1.0f, {36, 0, 55, 15}},
        {"ZCtrlVerticalFader", {16, 100}, {16, 20}, 1.0f, {0, 0, 15, 19}},
        {"ZCtrlVerticalFader", {16, 100}, {16, 20}, 0.25f, {0, 60, 15, 79}},
        {"ZCtrlHorizontalResizeFader", {56, 16}, {0, 16}, 0.5f, {0, 0, 27, 15}},
        {"ZCtrlVerticalResizeFader", {16, 100}, {16, 0}, 0.3f, {0, 70, 15, 99}},
        {"ZCtrlInverseVerticalResizeFader", {16, 100}, {16, 0}, 0.3f, {0, 0, 15, 29}},
        {"ZCtrlVerticalResizeFader", {16, 100}, {16, 0}, 1.0f, {0, 0, 15, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.value));
        // Created by class name, as a layout would do it, so a class missing from the factory
        // fails here too. These faders have no parent, which is why each is released at the end of
        // its turn.
        auto* f = dynamic_cast<ZCtrlFader*>(ZGUIObject::sClassFactory.create(c.cls));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isKindOf("ZCtrlFader"));
        ZGraphicBase* t = addGraphic(&f->graphics(), "Track", ZPoint(2, 2), c.track);
        addGraphic(t, "Handle", ZPoint(0, 0), c.handle);
        f->setValue(c.value);
        EXPECT_EQ(f->handle()->frame(), c.expected);
        f->release();
    }
}

TEST_F(Fader, ClassChains) {
    // Kinds accumulate along the inheritance: a resize fader also answers to the plain fader of
    // its own direction, but not to one of the other direction.
    ZCtrlVerticalResizeFader v;
    EXPECT_TRUE(v.isKindOf("ZCtrlVerticalResizeFader"));
    EXPECT_TRUE(v.isKindOf("ZCtrlVerticalFader"));
    EXPECT_TRUE(v.isKindOf("ZCtrlFader"));
    EXPECT_FALSE(v.isKindOf("ZCtrlHorizontalFader"));
    ZCtrlHorizontalResizeFader h;
    EXPECT_TRUE(h.isKindOf("ZCtrlHorizontalFader"));
    EXPECT_STREQ(ZCtrlInverseVerticalResizeFader().className(), "ZCtrlInverseVerticalResizeFader");
}

TEST_F(Fader, PointsMeanValuesAndNoTravelMeansZero) {
    struct Case {
        const char* cls;
        ZSize track;
        ZSize handle;
        ZPoint point; // in the fader (the track stands at (2, 2))
        float value;
    };
    // The leading cases and those with a track length of 0 leave no travel: 56 - 56 = 0, 56 - 60 =
    // -4, 0 - 20 = -20. Resize faders measure against the whole track: x 27 is 25 into a track of
    // 50, so 0.5, and y 77 is 75 into 100, which is 0.25 counted from the bottom and 0.75 for the
    // inverse fader.
    const Case cases[] = {
        {"ZCtrlHorizontalFader", {56, 16}, {56, 16}, {30, 5}, 0.0f},
        {"ZCtrlHorizontalFader", {56, 16}, {60, 16}, {30, 5}, 0.0f},
        {"ZCtrlHorizontalFader", {0, 16}, {20, 16}, {30, 5}, 0.0f},
        {"ZCtrlVerticalFader", {16, 20}, {16, 20}, {5, 12}, 0.0f},
        {"ZCtrlVerticalFader", {16, 0}, {16, 20}, {5, 12}, 0.0f},
        {"ZCtrlVerticalFader", {16, 100}, {16, 20}, {5, 2}, 1.0f},
        {"ZCtrlHorizontalResizeFader", {50, 16}, {0, 16}, {27, 5}, 0.5f},
        {"ZCtrlHorizontalResizeFader", {0, 16}, {0, 16}, {27, 5}, 0.0f},
        {"ZCtrlVerticalResizeFader", {16, 100}, {16, 0}, {5, 77}, 0.25f},
        {"ZCtrlVerticalResizeFader", {16, 0}, {16, 0}, {5, 77}, 0.0f},
        {"ZCtrlInverseVerticalResizeFader", {16, 100}, {16, 0}, {5, 77}, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        auto* f = dynamic_cast<ZCtrlFader*>(ZGUIObject::sClassFactory.create(c.cls));
        ASSERT_NE(f, nullptr);
        ZGraphicBase* t = addGraphic(&f->graphics(), "Track", ZPoint(2, 2), c.track);
        addGraphic(t, "Handle", ZPoint(0, 0), c.handle);
        const float v = f->valueFromPoint(c.point);
        // Dividing by a travel of 0 would give infinity or NaN, and this check tells that failure
        // apart from a merely wrong value.
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_FLOAT_EQ(v, c.value);
        f->release();
    }
}

TEST_F(Fader, ScriptedDragsOfAHorizontalFader) {
    // Fader at window (10, 10), track at (12, 12) in the window: 56 wide, handle 20 wide.
    struct Step {
        char what; // p press, m move, u release, w wheel up, d wheel down
        // Window coordinates. Subtract 12 to get a place in the track.
        int x, y;
        int mods;
        float value;
        // Emissions caused by this one step, not a running total.
        int emits;
        bool dragging;
    };
    struct Script {
        const char* name;
        float start;
        std::vector<Step> steps;
    };
    // Window x 52 is 40 in the track; less half the handle, 10, that leaves 30 of 36. In the grab
    // script, x 35 is 23 in the track and the handle starts at 18, so the offset is 5, and moving
    // to 44 gives 32 - 5 = 27. With shift, 36 pixels of movement add 0.1 instead of 1. The next
    // move without shift goes from the drawn handle, 21, by one pixel to 22. A wheel step is 0.02,
    // clamped at 1.
    const Script scripts[] = {
        {"press on the track brings the handle's centre there",
         0.5f,
         {{'p', 52, 15, 0, 30.0f / 36, 1, true},
          {'m', 22, 15, 0, 0.0f, 1, true},
          {'m', 100, 15, 0, 1.0f, 1, true},
          {'u', 100, 15, 0, 1.0f, 0, false},
          {'m', 30, 15, 0, 1.0f, 0, false}}},
        {"press on the handle keeps the grab offset",
         0.5f,
         // Handle at track x 18..37, window 30..49; grabbed at its x 5.
         {{'p', 35, 15, 0, 0.5f, 0, true},
          {'m', 44, 15, 0, 27.0f / 36, 1, true},
          {'u', 44, 15, 0, 27.0f / 36, 0, false}}},
        {"ctrl-click sets the middle and starts no drag",
         0.1f,
         {{'p', 60, 15, kControl, 0.5f, 1, false},
          {'m', 20, 15, 0, 0.5f, 0, false},
          {'u', 20, 15, 0, 0.5f, 0, false},
          {'p', 60, 15, kControl, 0.5f, 0, false}}},
        {"press where no graphic lies",
         0.5f,
         {{'p', 11, 11, 0, 0.5f, 0, false},
          {'m', 60, 15, 0, 0.5f, 0, false},
          {'u', 60, 15, 0, 0.5f, 0, false}}},
        {"shift drags a tenth of the movement, then continues without a jump",
         0.5f,
         {{'p', 35, 15, 0, 0.5f, 0, true},
          {'m', 71, 15, kShift, 0.6f, 1, true},
          // The handle stands at trunc(21.6) = 21: the grab point moved with it.
          {'m', 72, 15, 0, 22.0f / 36, 1, true},
          {'u', 72, 15, 0, 22.0f / 36, 0, false}}},
        {"wheel steps",
         0.99f,
         {{'w', 40, 15, 0, 1.0f, 1, false},
          {'w', 40, 15, 0, 1.0f, 0, false},
          {'d', 40, 15, 0, 0.98f, 1, false}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // A fresh fader for each script, released at the end of it, so that no earlier fader lies
        // at the same place and takes the mouse.
        auto* f = make<ZCtrlHorizontalFader>(ZSize(60, 20), ZSize(56, 16), ZSize(20, 16));
        f->setSize(ZSize(80, 20)); // room right of the track where no graphic lies
        f->setValue(s.start);
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Step& st = s.steps[i];
            SCOPED_TRACE(i);
            // Also drops the emission that the start value above may have caused.
            listener.emits = 0;
            switch (st.what) {
            case 'p':
                press(st.x, st.y, st.mods);
                break;
            case 'm':
                move(st.x, st.y, st.mods);
                break;
            case 'u':
                lift(st.x, st.y, st.mods);
                break;
            case 'w':
                wheel(st.x, st.y, true);
                break;
            case 'd':
                wheel(st.x, st.y, false);
                break;
            }
            EXPECT_NEAR(f->value(), st.value, 1e-3);
            EXPECT_EQ(listener.emits, st.emits);
            // Checked after each step because a value can be right by chance while the fader still
            // holds the mouse, which would show only on a later move.
            EXPECT_EQ(f->isDragging(), st.dragging);
        }
        f->release();
    }
}

TEST_F(Fader, ShiftDragOfTheTravelRaisesByAboutATenth) {
    auto* f = make<ZCtrlHorizontalFader>(ZSize(60, 20), ZSize(56, 16), ZSize(20, 16));
    // 0.2 * 36 = 7.2, and the handle stands on whole pixels. The press at window x 25 is 13 in the
    // track and so takes hold of the handle at its x 6.
    f->setValue(0.2f); // handle at track x 7, window 19
    press(25, 15);
    move(61, 15, kShift);
    lift(61, 15, kShift);
    // The move covers 36 pixels, the full travel, so shift turns it into 0.1. The tolerance leaves
    // room for the pixel rounding of the handle but stays below one pixel's worth of value, 1 / 36
    // or about 0.028.
    EXPECT_NEAR(f->value(), 0.3f, 0.02f);
}

TEST_F(Fader, VerticalAndResizeFadersFollowTheMouse) {
    struct Case {
        const char* cls;
        ZSize handle;
        // Window y of the press and the move (the track spans window y 12..111).
        int pressY;
        float pressValue;
        int moveY;
        float moveValue;
    };
    // For the plain fader the travel is 80 and the centre lies 10 below the handle's top. A press
    // 10 into the track puts the top at 0, value 1, and a move to 50 puts it at 40, value 0.5.
    // Resize faders take the point itself: 75 into 100 is 0.25 from the bottom or 0.75 from the
    // top.
    const Case cases[] = {
        // The press lands on the track above the handle: the handle's centre comes there.
        {"ZCtrlVerticalFader", {16, 20}, 12 + 10, 1.0f, 12 + 50, 0.5f},
        {"ZCtrlVerticalResizeFader", {16, 0}, 12 + 75, 0.25f, 12 + 25, 0.75f},
        {"ZCtrlInverseVerticalResizeFader", {16, 0}, 12 + 75, 0.75f, 12 + 25, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        auto* f = dynamic_cast<ZCtrlFader*>(ZGUIObject::sClassFactory.create(c.cls));
        ASSERT_NE(f, nullptr);
        // The factory gives a fader without a parent, and only as part of the window does it
        // receive the injected mouse events.
        win->appendChild(f);
        f->setPosition(ZPoint(10, 10));
        ZGraphicBase* t = addGraphic(&f->graphics(), "Track", ZPoint(2, 2), ZSize(16, 100));
        addGraphic(t, "Handle", ZPoint(0, 0), c.handle);
        f->setSize(ZSize(20, 104));
        press(15, c.pressY);
        EXPECT_NEAR(f->value(), c.pressValue, 1e-4);
        move(15, c.moveY);
        EXPECT_NEAR(f->value(), c.moveValue, 1e-4);
        lift(15, c.moveY);
        EXPECT_FALSE(f->isDragging());
        f->release();
    }
}

TEST_F(Fader, GroupHandlesOfTheMetersInvalidateOnlyTheChangedStrip) {
    struct Case {
        bool inverse;
        float from;
        float to;
        ZRect dirty; // window coordinates (the track stands at window (10, 10))
    };
    // A value of 0.3 covers window y 80 to 109 and 0.5 covers 60 to 109, so only 60 to 80 needs
    // painting. The inverse fader covers 10 to 39 and 10 to 59: shrinking dirties 39 to 59, while
    // growing dirties the whole new handle from 10.
    const Case cases[] = {
        {false, 0.3f, 0.5f, {10, 60, 19, 80}},  // grew: new top to old top
        {false, 0.5f, 0.3f, {10, 60, 19, 80}},  // shrank: old top to new top
        {false, 0.3f, 0.0f, {10, 80, 19, 109}}, // to nothing: old top to the bottom
        {true, 0.5f, 0.3f, {10, 39, 19, 59}},   // shrank: new bottom to old bottom
        {true, 0.3f, 0.5f, {10, 10, 19, 59}},   // grew: old top to new bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // The casts give both branches one type, which the conditional operator needs for two
        // unrelated pointers.
        ZCtrlFader* f = c.inverse ? static_cast<ZCtrlFader*>(new ZCtrlInverseVerticalResizeFader(win, "m"))
                                  : static_cast<ZCtrlFader*>(new ZCtrlVerticalResizeFader(win, "m"));
        f->setPosition(ZPoint(10, 10));
        ZGraphicBase* t = addGraphic(&f->graphics(), "Track", ZPoint(0, 0), ZSize(10, 100));
        auto* g = new ZGraphicGroup(nullptr, "Handle");
        t->appendChild(g);
        g->setSize(ZSize(10, 0));
        f->setSize(ZSize(10, 100));
        f->setValue(c.from);
        // Clears what building the fader and the first value left dirty. Without it the comparison
        // below would see those rectangles as well.
        win->paintDirtyRects();
        f->setValue(c.to);
        EXPECT_EQ(win->dirtyRects(), std::vector<ZRect>{c.dirty});
        f->release();
        // Releasing the fader can dirty the window too, and that must not leak into the next case.
        win->paintDirtyRects();
    }
}

TEST_F(Fader, HorizontalResizeKeepsItsBackgroundStill) {
    auto* f = new ZCtrlHorizontalResizeFader(win, "r");
    ZGraphicBase* t = addGraphic(&f->graphics(), "Track", ZPoint(0, 0), ZSize(50, 10));
    ZGraphicBase* h = addGraphic(t, "Handle", ZPoint(0, 0), ZSize(0, 10));
    ZGraphicBase* bg = addGraphic(h, "Background", ZPoint(3, 4), ZSize(5, 6));
    f->setSize(ZSize(50, 10));
    f->setValue(0.5f);
    EXPECT_EQ(h->size(), ZSize(25, 10));
    // The parent control is the window, 200 wide, so the background reaches x 199 although the
    // fader is only 50 wide. Its height of 6 is kept, giving y 0 to 5, so a change of value
    // resizes the handle without stretching the background.
    EXPECT_EQ(bg->frame(), ZRect(0, 0, win->width() - 1, 5))
        << "placed at (0, 0), as wide as the parent control";
    f->release();
}

TEST_F(Fader, LayoutGraphicsAreUsedAndDefaultsCreatedOnlyWhenMissing) {
    const std::string withGraphics =
        "<ZCtrlHorizontalFader Name=\"f\" Value=\"0.5\">\n"
        "  <Size width=\"60\" height=\"20\"/>\n"
        "  <ZGraphicResizable Name=\"Track\"><Position x=\"2\" y=\"2\"/><Size width=\"56\" height=\"16\"/>\n"
        "    <ZGraphicResizable Name=\"Handle\"><Size width=\"20\" height=\"16\"/></ZGraphicResizable>\n"
        "  </ZGraphicResizable>\n"
        "</ZCtrlHorizontalFader>\n";
    ZCtrlHorizontalFader a;
    ASSERT_TRUE(a.loadFromMemory(withGraphics.data(), static_cast<int>(withGraphics.size())));
    EXPECT_EQ(a.value(), 0.5f);
    ASSERT_EQ(a.graphics().childCount(), 1u) << "no default track besides the layout's";
    EXPECT_EQ(a.handle()->parentElement(), a.track());
    // The value stands in the opening tag, ahead of the graphics, yet the handle ends up at 0.5 *
    // 36 = 18, so the place is worked out once track and handle are there.
    EXPECT_EQ(a.handle()->position(), ZPoint(18, 0));

    const std::string bare = "<ZCtrlVerticalResizeFader Value=\"0.25\"><Size width=\"10\" "
                             "height=\"40\"/></ZCtrlVerticalResizeFader>";
    ZCtrlVerticalResizeFader b;
    ASSERT_TRUE(b.loadFromMemory(bare.data(), static_cast<int>(bare.size())));
    // Default graphics are siblings, track first, unlike the layout above where the handle lies
    // inside the track.
    ASSERT_EQ(b.graphics().childCount(), 2u);
    ZGraphicBase* t = b.graphics().child(0);
    ZGraphicBase* h = b.graphics().child(1);
    EXPECT_EQ(t->name(), "Track");
    EXPECT_TRUE(t->isKindOf("ZGraphicResizable"));
    EXPECT_EQ(t->size(), ZSize(10, 40)) << "fills the fader";
    EXPECT_EQ(h->name(), "Handle");
    // Must hold before the next line, whose static_cast is not checked at run time.
    ASSERT_TRUE(h->fillStyle()->isKindOf("ZFSColor"));
    EXPECT_EQ(static_cast<ZFSColor*>(h->fillStyle())->colour(), 0x00FF0000u);
    // A right edge of -1 means a width of 0. The value still sets the height: 0.25 * 40 = 10
    // pixels at the bottom, y 30 to 39.
    EXPECT_EQ(h->frame(), ZRect(0, 30, -1, 39));
}

TEST_F(Fader, CopiesTakeTheValueButNoConnections) {
    auto* f = make<ZCtrlVerticalFader>(ZSize(20, 104), ZSize(16, 100), ZSize(16, 20));
    f->setValue(0.75f);
    // The copy belongs to no window, so the test releases it itself, while the original goes with
    // the window.
    ZCtrlBase* copy = f->clone();
    auto* c = dynamic_cast<ZCtrlVerticalFader*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value(), 0.75f);
    EXPECT_EQ(c->handle()->position(), f->handle()->position());
    // The original does have a connection, made by the fixture, so 0 here shows that it was not
    // carried over.
    EXPECT_EQ(c->valueChanged().connectionCount(), 0);
    EXPECT_EQ(c->grabPoint(), ZPoint(0, 0));
    copy->release();
}

} // namespace
