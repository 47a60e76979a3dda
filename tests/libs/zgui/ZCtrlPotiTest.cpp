// The knob on the headless backend: frames picked from film strips, the drag modes, Ctrl-click,
// wheel and hover, driven through the window with scripted input and polled modifiers.
#include "CPBitmap.h"
#include "CPImage.h"
#include "ZCtrlPoti.h"
#include "ZGUIClassFactory.h"
#include "ZGraphicAnimation.h"
#include "ZGraphicTestSupport.h"
#include "ZWindowTestControls.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"
#include "os/CPOSEventPump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The modifiers the knob polls: the state after the last dispatched event.
void holdModifiers(int bits) {
    // The state outlives the call and the test, so SetUp and TearDown both put it back to 0.
    CPOSEvent e;
    e.type = CPOSEvent::kMotion;
    e.state = bits;
    cposDispatch(e);
}

// A cached film strip of n 1 x 1 frames, frame i holding the pixel i.
std::unique_ptr<CachedFixture> filmStrip(const std::string& name, int n) {
    CPAnimationBitmap strip;
    for (int i = 0; i < n; ++i) {
        auto* frame = new CPBitmap();
        frame->resize(1, 1);
        // The index goes into the low bits under an opaque alpha, so a pixel read back tells which
        // frame is drawn: frame 64 gives 0xFF000040.
        frame->fill(0xFF000000u | static_cast<uint32_t>(i));
        strip.frames().push_back(frame);
    }
    CPImage film;
    film.setBitmap(strip);
    // Graphics refer to the image by name, so callers keep the returned fixture in a local for as
    // long as they use the strip.
    return std::make_unique<CachedFixture>(name, film);
}

// The graphic is attached to the knob's graphics by its constructor, and callers don't delete it.
// The split frame decides where the rounding of the frame index changes direction; with 0 it
// rounds one way over the whole range.
ZGraphicAnimation* addAnimation(ZCtrlPoti* knob, const char* name, const std::string& image, int split = 0) {
    auto* g = new ZGraphicAnimation(&knob->graphics(), name);
    g->setImage(image);
    g->setSplitFrame(split);
    return g;
}

// The argument is the address of a control pointer, hence the double indirection. Both casts are
// unchecked, so this may be connected to knobs only. It reads the value during the emission, which
// shows that the new value is already in place when listeners run.
void recordValue(void* context, void* argument) {
    auto* control = *static_cast<ZCtrlBase**>(argument);
    static_cast<std::vector<float>*>(context)->push_back(static_cast<ZCtrlPoti*>(control)->value());
}

class Knob : public ::testing::Test {
protected:
    void SetUp() override {
        // Chosen before the first window is created, so that the window comes up on the headless
        // backend.
        cposSetBackendPreference("headless");
        win = new RecordingWindow(&log);
        win->setSize(ZSize(100, 100));
        win->show();
        group = new RecordingControl(win, "G", &log);
        // Group and knob are each offset by 5, which puts the knob's origin at 10, 10 in the
        // window. At 70 x 70 it covers 10 to 79 inclusive, the rectangle the redraw checks expect.
        group->setPosition(ZPoint(5, 5));
        group->setSize(ZSize(90, 90));
        knob = new ZCtrlPoti(group, "knob");
        knob->setPosition(ZPoint(5, 5));
        knob->setSize(ZSize(70, 70));
        knob->valueChanged().connect(&emitted, &recordValue);
        // The mode is static and shared by the whole process, so a value left by another test
        // would change how the knob drags.
        ZCtrlPoti::sMouseMode = 0;
        holdModifiers(0);
        // Drops what creating and showing the controls has logged, so tests see only their own
        // events.
        log.clear();
    }
    void TearDown() override {
        holdModifiers(0);
        ZCtrlPoti::sMouseMode = 0;
        win->release();
        cposSetBackendPreference(nullptr);
    }
    // Window coordinates of a point of the knob (the knob's origin is at 10, 10).
    static int wx(int localX) { return localX + 10; }
    static int wy(int localY) { return localY + 10; }
    void down(int lx, int ly) { win->onLButtonDown(mouse(kButtonLeft, wx(lx), wy(ly))); }
    void drag(int lx, int ly) { win->onMouseMove(mouse(kButtonLeft, wx(lx), wy(ly))); }
    void up(int lx, int ly) { win->onLButtonUp(mouse(0, wx(lx), wy(ly))); }
    // Swapping empties the record, so each call returns the emissions since the previous one.
    std::vector<float> takeEmitted() {
        std::vector<float> out;
        out.swap(emitted);
        return out;
    }

    std::vector<std::string> log;
    std::vector<float> emitted;
    RecordingWindow* win = nullptr;
    RecordingControl* group = nullptr;
    ZCtrlPoti* knob = nullptr;
};

constexpr double kPi = 3.14159265358979323846;

TEST(ZCtrlPotiAngle, RunsClockwiseFromStraightBelow) {
    struct Case {
        int x, y, w, h;
        double angle;
    };
    // The angle grows from below over the left (pi / 2) and the top (pi) to the right (3 pi / 2).
    // For 5, 35 in 70 x 70 the centre is 35, 35, so dx is -30 and dy is 0, which gives pi / 2.
    const Case cases[] = {
        {35, 65, 70, 70, 2 * kPi}, // straight below gives 2 pi, not 0
        {5, 35, 70, 70, kPi / 2},  {35, 5, 70, 70, kPi},        {65, 35, 70, 70, 3 * kPi / 2},
        {5, 65, 70, 70, kPi / 4},  {65, 65, 70, 70, 7 * kPi / 4}, {5, 5, 70, 70, 3 * kPi / 4},
        // An odd size puts the centre on half a pixel.
        {35, 70, 71, 71, std::atan2(0.5, 34.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Independent form: the clockwise angle from the downward axis.
        const double dx = c.x - c.w / 2.0;
        const double dy = c.y - c.h / 2.0;
        // atan2 gives -pi to pi, and adding a full turn to results of 0 or less moves them to the
        // range above 0 up to 2 pi. On the right, atan2(-30, 0) is -pi / 2 and becomes 3 pi / 2;
        // straight below, 0 becomes 2 pi.
        double reference = std::atan2(-dx, dy);
        if (reference <= 0)
            reference += 2 * kPi;
        EXPECT_NEAR(ZCtrlPoti::angleOf(c.x, c.y, c.w, c.h), c.angle, 1e-12);
        EXPECT_NEAR(ZCtrlPoti::angleOf(c.x, c.y, c.w, c.h), reference, 1e-12);
    }
}

TEST_F(Knob, SetValueClampsPicksFramesAndNeverEmits) {
    auto body = filmStrip("KnobBody65", 65);
    auto ring = filmStrip("KnobRing17", 17);
    ZGraphicAnimation* bodyGraphic = addAnimation(knob, "Animation", body->name);
    ZGraphicAnimation* ringGraphic = addAnimation(knob, "Ring", ring->name, 8);
    // This graphic has no image and therefore no frames. Its frame number is set by hand, so any
    // update by the knob would be noticed.
    auto* plain = new ZGraphicAnimation(&knob->graphics(), "NoImage");
    plain->setActiveFrame(3);
    struct Case {
        float in;
        bool changed;
        float value;
        int bodyFrame;
        int ringFrame;
        bool invalidates;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows build on each other, as "changed" compares with the value of the row before. The
    // frame is the value times the frame count, plus 0.49, or minus 0.49 below the split,
    // truncated and limited to the last frame: 1.0 on 65 frames gives 65.49, so 65, held at 64.
    // For 0.001 the value changes but both frames stay at 0, so nothing is redrawn.
    const Case cases[] = {
        {0.5f, true, 0.5f, 32, 8, true},   // truncate(32.5 + 0.49), truncate(8.5 + 0.49)
        {0.5f, false, 0.5f, 32, 8, false}, // unchanged: no frame update, no redraw
        {0.4f, true, 0.4f, 26, 6, true},   // below 8 / 17 the ring rounds down: truncate(6.8 - 0.49)
        {1.7f, true, 1.0f, 64, 16, true},
        {1.0f, false, 1.0f, 64, 16, false},
        {-0.3f, true, 0.0f, 0, 0, true},
        {0.47f, true, 0.47f, 31, 7, true}, // 8.0 - 0.49 for the ring
        {nan, true, 0.0f, 0, 0, true},     // NaN reads as 0
        {0.001f, true, 0.001f, 0, 0, false},
        {std::numeric_limits<float>::infinity(), true, 1.0f, 64, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Clears the pending rectangles, so those found below come from this setValue alone.
        win->paintDirtyRects();
        EXPECT_EQ(knob->setValue(c.in), c.changed);
        EXPECT_EQ(knob->value(), c.value);
        EXPECT_EQ(bodyGraphic->activeFrame(), c.bodyFrame);
        EXPECT_EQ(ringGraphic->activeFrame(), c.ringFrame);
        EXPECT_EQ(plain->activeFrame(), 3) << "a graphic without frames is skipped";
        if (c.invalidates)
            EXPECT_EQ(win->dirtyRects(), (std::vector<ZRect>{ZRect(10, 10, 79, 79)}));
        else
            EXPECT_TRUE(win->dirtyRects().empty());
    }
    EXPECT_TRUE(takeEmitted().empty());
    // Two other animation graphics hang on the knob, and the one named "Animation" is picked.
    EXPECT_EQ(knob->animation(), bodyGraphic);
    win->paintDirtyRects();
    // The last row was infinity, clamped to 1, so frame 64 has to be on show.
    CPImage* shown = bodyGraphic->getImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixel(0, 0), 0xFF000000u | 64u) << "the last frame is drawn";
}

TEST_F(Knob, AnimationIsCreatedOnceWhenMissing) {
    // Two near misses: the right class under another name, and the right name on another class.
    // Neither may be taken for the knob's animation.
    new ZGraphicAnimation(&knob->graphics(), "Other");
    auto* notAnimation = new ZGraphicBase(&knob->graphics(), "Animation");
    ZGraphicAnimation* made = knob->animation();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(static_cast<ZGraphicBase*>(made), notAnimation);
    EXPECT_EQ(made->name(), "Animation");
    // The two graphics above and the new one. The count stays at 3 after the second call, which
    // has to find the graphic made by the first.
    EXPECT_EQ(knob->graphics().childCount(), 3u);
    EXPECT_EQ(knob->animation(), made);
    EXPECT_EQ(knob->graphics().childCount(), 3u);
}

// One scripted step: an input on the knob (local points) with the modifiers held for it.
struct Step {
    // kDrag moves with the left button held, kMove with no button. kWheel ignores x and y and
    // turns the wheel over the middle of the knob.
    enum Kind { kDown, kDrag, kUp, kWheel, kMove } kind;
    int x;
    int y;
    // For kWheel this is the distance turned, not a modifier, and the step runs with no modifier
    // held.
    int modifiers;
    float value;              // the value after the step
    std::vector<float> emits; // valueChanged emissions of the step
};

// The steps share one knob and run in order, so each expected value depends on the steps before
// it. The starting value is set without an emission.
struct Script {
    const char* what;
    int mode;
    float start;
    std::vector<Step> steps;
};

TEST_F(Knob, ScriptedInput) {
    // In absolute mode the value is the angle past pi / 4 times this factor, which maps the 3 pi /
    // 2 up to 7 pi / 4 onto 0 to 1. The left point is at pi / 2, so pi / 4 past the start, giving
    // 1/6; the top gives 0.5 and the right 5/6.
    const float sixth = static_cast<float>(kPi / 4 * 0.2122065907891938);
    const float fiveSixths = static_cast<float>(5 * kPi / 4 * 0.2122065907891938);
    // Relative turn from just left of the bottom to just right of it: a small step down.
    const double a1 = ZCtrlPoti::angleOf(34, 69, 70, 70);
    const double a2 = ZCtrlPoti::angleOf(36, 69, 70, 70);
    // The angle jumps from about 0.029 to about 6.254 between these two points. Taking off a full
    // turn leaves about -0.059, so the value goes from 0.5 to about 0.4875 instead of leaping to
    // an end.
    const float acrossGap = static_cast<float>(0.5f + (a2 - a1 - 2 * kPi) * 0.2122065907891938);
    // A quarter turn is worth 1/3, so the relative script climbs from 1/6 to 1/2 and 5/6. The next
    // quarter is clamped at 1.
    const float quarterTurn = static_cast<float>(sixth + kPi / 2 * 0.2122065907891938);
    const float twoQuarters = static_cast<float>(quarterTurn + kPi / 2 * 0.2122065907891938);
    // A turn beyond the end is not stored up: the first quarter turn back starts from 1 and gives
    // 2/3.
    const float threeQuarters = static_cast<float>(1.0f - kPi / 2 * 0.2122065907891938);
    // With Shift the factor is a tenth, so a quarter turn adds 1/30 instead of 1/3.
    const float fineQuarter = static_cast<float>(0.5f + kPi / 2 * 0.02122065907891938);
    // In the linear scripts each drag counts from the previous mouse position, at 0.005 a pixel or
    // 0.0005 with Shift. Ten pixels up add 0.05, and after clamping at 1 two pixels down give
    // 0.99. A wheel step is 0.02 and also works in mode 3, where dragging does not.
    const Script scripts[] = {
        {"absolute: the clicked angle",
         0,
         0.0f,
         {{Step::kDown, 35, 5, 0, 0.5f, {0.5f}},
          {Step::kDrag, 5, 35, 0, sixth, {sixth}},
          {Step::kDrag, 5, 35, 0, sixth, {}},
          {Step::kDrag, 65, 35, 0, fiveSixths, {fiveSixths}},
          {Step::kDrag, 35, 65, 0, 1.0f, {1.0f}}, // the gap below, value above 0.5
          {Step::kUp, 35, 65, 0, 1.0f, {}}}},
        {"absolute: a click below sets 0 from at most 0.5",
         0,
         0.5f,
         {{Step::kDown, 35, 65, 0, 0.0f, {0.0f}}, {Step::kUp, 35, 65, 0, 0.0f, {}}}},
        {"absolute: a click below sets 1 from above 0.5",
         0,
         0.51f,
         {{Step::kDown, 35, 65, 0, 1.0f, {1.0f}}, {Step::kUp, 35, 65, 0, 1.0f, {}}}},
        {"absolute with Shift: relative and fine",
         0,
         0.5f,
         {{Step::kDown, 65, 35, kShift, 0.5f, {}}, {Step::kDrag, 35, 65, kShift, fineQuarter, {fineQuarter}}}},
        {"relative: the turned angle, wrapped, clamped at the end",
         1,
         sixth,
         {{Step::kDown, 65, 35, 0, sixth, {}},
          {Step::kDrag, 35, 65, 0, quarterTurn, {quarterTurn}},
          {Step::kDrag, 5, 35, 0, twoQuarters, {twoQuarters}},
          {Step::kDrag, 35, 5, 0, 1.0f, {1.0f}},
          {Step::kDrag, 65, 35, 0, 1.0f, {}},
          {Step::kDrag, 35, 5, 0, threeQuarters, {threeQuarters}}}},
        {"relative: across the bottom without a jump",
         1,
         0.5f,
         {{Step::kDown, 34, 69, 0, 0.5f, {}}, {Step::kDrag, 36, 69, 0, acrossGap, {acrossGap}}}},
        {"linear: up raises, clamped drags emit nothing, back moves at once",
         2,
         0.5f,
         {{Step::kDown, 35, 35, 0, 0.5f, {}},
          {Step::kDrag, 35, 25, 0, 0.55f, {0.55f}},
          {Step::kDrag, 35, 25, kShift, 0.55f, {}},
          {Step::kDrag, 35, 15, kShift, 0.555f, {0.555f}},
          {Step::kDrag, 35, -200, 0, 1.0f, {1.0f}},
          {Step::kDrag, 35, -300, 0, 1.0f, {}},
          {Step::kDrag, 35, -298, 0, 0.99f, {0.99f}}}},
        {"linear: moves without the left button do nothing",
         2,
         0.5f,
         {{Step::kDown, 35, 35, 0, 0.5f, {}}, {Step::kMove, 35, 0, 0, 0.5f, {}}}},
        {"an unknown mode does not drag",
         3,
         0.2f,
         {{Step::kDown, 35, 5, 0, 0.2f, {}}, {Step::kDrag, 35, 65, 0, 0.2f, {}},
          {Step::kUp, 35, 65, 0, 0.2f, {}},
          {Step::kWheel, 0, 0, 1, 0.22f, {0.22f}}}},
        {"Ctrl-click sets 0.5 once, a Ctrl drag changes nothing",
         2,
         0.2f,
         {{Step::kDown, 35, 35, kControl, 0.5f, {0.5f}},
          {Step::kDrag, 35, 0, kControl, 0.5f, {}},
          {Step::kDrag, 35, 0, 0, 0.5f, {}}, // re-anchored by the Ctrl drag: the movement is zero
          {Step::kDrag, 35, 10, 0, 0.45f, {0.45f}},
          {Step::kUp, 35, 10, 0, 0.45f, {}}}},
        {"Ctrl-click on a knob at 0.5 emits nothing", 0, 0.5f, {{Step::kDown, 65, 35, kControl, 0.5f, {}}}},
        {"wheel steps",
         0,
         0.5f,
         {{Step::kWheel, 0, 0, 1, 0.52f, {0.52f}},
          {Step::kWheel, 0, 0, -3, 0.46f, {0.46f}},
          {Step::kWheel, 0, 0, 100, 1.0f, {1.0f}},
          {Step::kWheel, 0, 0, 1, 1.0f, {}}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        ZCtrlPoti::sMouseMode = s.mode;
        // The mode is set before the press that starts a script, and the record is emptied so that
        // the first step sees only its own emissions.
        knob->setValue(s.start);
        takeEmitted();
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            SCOPED_TRACE(i);
            // Modifiers are polled, not carried by the mouse event, so they have to be in place
            // before the input is sent.
            holdModifiers(step.kind == Step::kWheel ? 0 : step.modifiers);
            switch (step.kind) {
            case Step::kDown:
                down(step.x, step.y);
                break;
            case Step::kDrag:
                drag(step.x, step.y);
                break;
            case Step::kUp:
                up(step.x, step.y);
                break;
            case Step::kMove:
                win->onMouseMove(mouse(0, wx(step.x), wy(step.y)));
                break;
            case Step::kWheel:
                // The wheel goes to the control under the mouse.
                win->onMouseMove(mouse(0, wx(35), wy(35)));
                // Painted after the move, so a redraw caused by the move is not mistaken for one
                // caused by the wheel.
                win->paintDirtyRects();
                win->onMouseWheel(mouse(0, wx(35), wy(35), step.modifiers));
                // This also holds for the last wheel step, where the value is already 1 and
                // nothing is emitted.
                EXPECT_EQ(win->dirtyRects(), (std::vector<ZRect>{ZRect(10, 10, 79, 79)})) << "the wheel always invalidates";
                break;
            }
            EXPECT_NEAR(knob->value(), step.value, 1e-6);
            const std::vector<float> got = takeEmitted();
            // A fatal check, because the loop below indexes both lists by the same counter.
            ASSERT_EQ(got.size(), step.emits.size());
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], step.emits[k], 1e-6);
        }
        // Some scripts end with the button still down. The release ends that drag, and the move to
        // the window's corner takes the mouse off the knob, so the next script starts from rest.
        up(0, 0);
        win->onMouseMove(mouse(0, 0, 0));
        takeEmitted();
    }
}

TEST_F(Knob, LinearStepsAreTheSinglePrecisionConstants) {
    ZCtrlPoti::sMouseMode = 2;
    knob->setValue(0.25f);
    down(35, 35);
    drag(35, 25);
    // Compared exactly, so the arithmetic must match in single precision and not just come close.
    // The mouse moves from 35 to 25, a difference of -10, and subtracting it raises the value to
    // about 0.3.
    EXPECT_EQ(knob->value(), 0.25f - -10.0f * 0.005f);
    holdModifiers(kShift);
    drag(35, 15);
    // The Shift step continues from the unrounded result of the first drag and adds a tenth as
    // much, reaching about 0.305.
    EXPECT_EQ(knob->value(), (0.25f - -10.0f * 0.005f) - -10.0f * 0.0005f);
}

TEST_F(Knob, AWindowWithItsOwnModeDragsItsKnobsInIt) {
    // The process-wide mode says circular; this window says linear, then disables dragging.
    ZCtrlPoti::sMouseMode = 0;
    EXPECT_FALSE(win->hasKnobMouseMode());
    // The window's own mode takes precedence over the process-wide one, which stays at 0
    // throughout.
    win->setKnobMouseMode(2);
    knob->setValue(0.25f);
    down(35, 35);
    drag(35, 25);
    EXPECT_EQ(knob->value(), 0.25f - -10.0f * 0.005f) << "linear";
    up(35, 25);
    // The mode can change between two drags. Mode 3 ignores this press and drag, so the value from
    // the linear drag has to survive.
    win->setKnobMouseMode(3);
    down(35, 35);
    drag(65, 35);
    EXPECT_EQ(knob->value(), 0.25f - -10.0f * 0.005f) << "no drag mode";
    up(65, 35);
    EXPECT_EQ(ZCtrlPoti::sMouseMode, 0);

    // A knob of another window follows the process-wide mode.
    auto* other = new RecordingWindow(&log);
    other->setSize(ZSize(100, 100));
    other->show();
    auto* free = new ZCtrlPoti(other, "free");
    // Placed at 10, 10 so that wx and wy fit this window's knob too, although it has no group
    // around it.
    free->setPosition(ZPoint(10, 10));
    free->setSize(ZSize(70, 70));
    free->setValue(0.25f);
    other->onLButtonDown(mouse(kButtonLeft, wx(35), wy(35)));
    // The point is straight above the centre, which means 0.5 in the circular mode; the linear
    // mode would have given 0.3.
    other->onMouseMove(mouse(kButtonLeft, wx(35), wy(25)));
    EXPECT_NE(free->value(), 0.25f - -10.0f * 0.005f) << "circular, not linear";
    other->onLButtonUp(mouse(0, wx(35), wy(25)));
    other->release();
}

TEST_F(Knob, ACaptionedKnobTurnsAroundItsDrawnBody) {
    // A 70 x 70 control whose body is a 50 x 50 strip below a 20 px caption band: the body's
    // centre (35, 45) is the centre of turning, not the control's (35, 35).
    CPAnimationBitmap strip;
    for (int i = 0; i < 3; ++i) {
        auto* frame = new CPBitmap();
        frame->resize(50, 50);
        frame->fill(0xFF000000u);
        strip.frames().push_back(frame);
    }
    CPImage film;
    film.setBitmap(strip);
    CachedFixture cached("CaptionedBody", film);
    ZGraphicAnimation* body = addAnimation(knob, "Animation", cached.name);
    // The centre of the body is this offset plus half of its 50 x 50 frame.
    body->setPosition(ZPoint(10, 20));
    // The size comes from the strip's frames. The expected values rest on it, so a wrong size
    // stops the test here.
    ASSERT_EQ(body->width(), 50);
    struct Case {
        int x, y;
        float value;
    };
    // The first point tells the two centres apart: around 35, 45 it is exactly level and gives
    // 1/6, while around the control's 35, 35 it would give about 0.086.
    const Case cases[] = {
        {10, 45, 1.0f / 6.0f}, // level with the body's centre on the left: a quarter turn in
        {35, 20, 0.5f},        // straight above the body's centre
        {60, 45, 5.0f / 6.0f}, // on the right
    };
    for (const Case& c : cases) {
        // Each click starts from the same value, so no row depends on the one before.
        knob->setValue(0.0f);
        down(c.x, c.y);
        up(c.x, c.y);
        EXPECT_NEAR(knob->value(), c.value, 1e-5) << c.x << "," << c.y;
    }
    // A press below the body's centre is in the gap and keeps to the nearer end.
    knob->setValue(0.3f);
    down(35, 68);
    up(35, 68);
    EXPECT_EQ(knob->value(), 0.0f);
}

TEST_F(Knob, ButtonEventsItDoesNotHandleReachTheParent) {
    // The knob's point 20, 30 is 30, 40 in the window and 25, 35 in the group. The log holds both
    // pairs, followed by the button state.
    down(20, 30);
    EXPECT_EQ(win->focus(), knob);
    up(20, 30);
    win->onRButtonDown(mouse(kButtonRight, wx(1), wy(2)));
    win->onRButtonUp(mouse(0, wx(1), wy(2)));
    // The focus change is logged before the press reaches the group, so the order of entries is
    // checked as well.
    EXPECT_EQ(log, (std::vector<std::string>{"win changed - knob", "G down 30 40 25 35 1", "G up 30 40 25 35 0", "G rdown 11 12 6 7 2",
                                             "G rup 11 12 6 7 0"}));
}

TEST_F(Knob, HoverGraphicShowsWhileTheMouseIsOver) {
    auto* outer = new ZGraphicBase(&knob->graphics(), "Outer");
    // This one is nested but lies under the first graphic, so a depth-first search meets it before
    // the direct child "Hover" added later.
    auto* inner = new ZGraphicBase(outer, "Hover");
    auto* later = new ZGraphicBase(&knob->graphics(), "Hover");
    // Both start hidden, so a visible one has been shown by the mouse entering.
    inner->hide();
    later->hide();
    win->onMouseMove(mouse(0, wx(30), wy(30)));
    EXPECT_TRUE(inner->isVisible()) << "the first Hover depth first";
    EXPECT_FALSE(later->isVisible());
    // A further move inside the knob must leave the graphic shown.
    win->onMouseMove(mouse(0, wx(31), wy(30)));
    EXPECT_TRUE(inner->isVisible());
    // The point 1, 1 lies outside the group as well, so the mouse has left the knob.
    win->onMouseMove(mouse(0, 1, 1));
    EXPECT_FALSE(inner->isVisible());
    EXPECT_FALSE(later->isVisible());
    EXPECT_EQ(knob->value(), 0.0f) << "hovering changes no value";
}

TEST_F(Knob, CopiesTakeTheValueAndNoConnections) {
    auto body = filmStrip("KnobBodyCopy", 11);
    addAnimation(knob, "Animation", body->name);
    knob->setValue(0.7f);
    takeEmitted();
    // The deleter releases the copy on every way out of the test, including a fatal assertion.
    std::unique_ptr<ZCtrlPoti, void (*)(ZCtrlPoti*)> copy(static_cast<ZCtrlPoti*>(knob->clone()),
                                                          [](ZCtrlPoti* p) { p->release(); });
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_STREQ(copy->className(), "ZCtrlPoti");
    EXPECT_EQ(copy->value(), 0.7f);
    // The copy needs a graphic of its own; with a shared one, turning the copy would move the
    // source's picture.
    ASSERT_NE(copy->animation(), knob->animation());
    EXPECT_EQ(copy->animation()->activeFrame(), 8); // truncate(7.7 + 0.49)
    copy->setSize(ZSize(70, 70));
    ZWheelEvent wheel(0, 0, 0, 1);
    // The copy is in no window, so the event is handed to it directly. One wheel step adds 0.02.
    copy->mouseWheel(wheel);
    EXPECT_NEAR(copy->value(), 0.72f, 1e-6);
    // The wheel does emit on a knob, so an empty record shows that the source's listener was not
    // copied.
    EXPECT_TRUE(takeEmitted().empty()) << "the copy's signal has no connections";
}

TEST(ZCtrlPotiFactory, CreatedFromLayouts) {
    ZGUIObject* made = ZGUIObject::sClassFactory.create("ZCtrlPoti");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOf("ZCtrlPoti"));
    EXPECT_TRUE(made->isKindOf("ZCtrlBase"));
    made->release();
    // The strip is cached before the layout is loaded, because the layout refers to it by name.
    auto strip = filmStrip("KnobLayoutStrip", 5);
    ZCtrlPoti knob;
    ASSERT_TRUE(loadLayout(knob, "<ZCtrlPoti><Size width=\"76\" height=\"76\"/>"
                                 "<ZGraphicAnimation Name=\"Animation\" Image=\"KnobLayoutStrip\"/></ZCtrlPoti>"));
    EXPECT_EQ(knob.size(), ZSize(76, 76));
    EXPECT_EQ(knob.animation()->frameCount(), 5);
    EXPECT_TRUE(knob.setValue(1.0f));
    // 1.0 on 5 frames gives 5.49, truncated to 5 and held at the last frame, 4.
    EXPECT_EQ(knob.animation()->activeFrame(), 4);
    EXPECT_TRUE(knob.isMouseSelectable());
}

} // namespace
