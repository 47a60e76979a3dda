// The widget layer on the headless backend: the dispatcher fed with injected events.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "CPBitmap.h"
#include "CPClipboard.h"
#include "CPCursor.h"
#include "CPEventPump.h"
#include "CPTimer.h"
#include "RecordingWidget.h"
#include "os/CPOSBackend.h"
#include "os/headless/CPHeadlessScreen.h"

namespace {
// Gives each test the headless backend and helpers that build events. A test opens widgets with
// place, injects events as the window system would send them, runs cpIdlePump to have them
// handled, and then compares the texts the widget recorded. Widgets must be gone when the test
// body ends, because TearDown expects the backend to be closed.
class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        cposSetBackendPreference("headless");
        // The last press is remembered outside any widget, so it would otherwise carry over from
        // one test to the next.
        cposResetDoubleClick();
    }
    void TearDown() override {
        // By now the test's local widgets are destroyed, so a backend that is still open means
        // that a window was left behind.
        cposSetBackendPreference(nullptr);
        EXPECT_EQ(cposActiveBackend(), nullptr) << "the backend closes with the last window";
    }

    // A shown 200 x 100 popup at (50, 40).
    static void place(CPWidget& w, int x = 50, int y = 40, int width = 200, int height = 100) {
        // Position and size are set before show, which is the call that opens the window.
        const int xy[2] = {x, y};
        const int wh[2] = {width, height};
        w.setPosition(xy);
        w.setSize(wh);
        w.show();
    }

    // The coordinates are relative to the window. The state holds the buttons and modifiers from
    // before the event, so a press does not include its own button and a release still does.
    static CPOSEvent button(CPOSEvent::Type type, CPWidget& w, int b, int x, int y, std::uint32_t time, int state = 0) {
        CPOSEvent e;
        e.type = type;
        e.window = w.window();
        e.button = b;
        e.x = x;
        e.y = y;
        e.time = time;
        e.state = state;
        return e;
    }
    static void click(CPWidget& w, int b, int x, int y, std::uint32_t time, int state = 0) {
        cposHeadlessInject(button(CPOSEvent::kButtonPress, w, b, x, y, time, state));
        cposHeadlessInject(button(CPOSEvent::kButtonRelease, w, b, x, y, time + 10, state | bitOf(b)));
    }
    // Only the left and right buttons have a state bit; the middle button and the wheel give 0.
    static int bitOf(int b) {
        return b == kOSButtonLeft ? kButtonLeft : b == kOSButtonRight ? kButtonRight : 0;
    }
    // A character of 0 means that the key yields no text, and a key of 0 means that it has only a
    // character. The keypad flag marks keys whose meaning depends on NumLock.
    static CPOSEvent keyEvent(CPOSEvent::Type type, CPWidget& w, int key, std::uint32_t character, int state,
                              bool keypad = false) {
        CPOSEvent e;
        e.type = type;
        e.window = w.window();
        e.key = key;
        e.character = character;
        e.state = state;
        e.keypad = keypad;
        return e;
    }
};
} // namespace

TEST_F(Headless, ConstructorsMakeNoWindowAndTheLastWindowClosesTheBackend) {
    {
        RecordingWidget w(nullptr, false);
        RecordingWidget popup;
        EXPECT_EQ(w.window(), 0u);
        EXPECT_EQ(popup.window(), 0u);
        EXPECT_EQ(cposActiveBackend(), nullptr) << "constructing widgets opens nothing";
        EXPECT_FALSE(cpWindowsOpen());
        place(w);
        ASSERT_NE(w.window(), 0u);
        ASSERT_NE(cposActiveBackend(), nullptr);
        EXPECT_STREQ(cposActiveBackend()->name, "headless");
        EXPECT_EQ(CPOSWidget::firstWidget(), &w);
        EXPECT_TRUE(cpWindowsOpen());
        // The backend is already open, so this adds a second window to it.
        popup.show();
        EXPECT_NE(popup.window(), 0u);
        EXPECT_EQ(CPOSWidget::firstWidget(), &w) << "the plain popup is never the first widget";
        w.destroyWindow();
        EXPECT_NE(cposActiveBackend(), nullptr) << "one window remains";
    }
    // Both widgets have left the scope, and the popup's window was the last one.
    EXPECT_EQ(CPOSWidget::firstWidget(), nullptr);
}

TEST_F(Headless, DoubleClicksFollowWindowsRules) {
    // Button numbers as they arrive in the event: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    struct Press {
        int button;
        int x;
        int y;
        std::uint32_t time;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<std::string> downs;
    };
    // A second press is a double click when it uses the same button, comes no more than 500 ms
    // later and stays within the box: two pixels away in both directions still counts, three does
    // not. A double click uses up the pair, so the third press is plain and the fourth doubles
    // again. A middle press breaks the pair without leaving a record, while wheel steps do not.
    // The times are 32-bit and may wrap: from 0xFFFFFF00 to 0x50 is 0x150, or 336 ms.
    const Case cases[] = {
        {"double", {{1, 10, 10, 1000}, {1, 10, 10, 1300}}, {"LDown 1 10 10", "LDbl 1 10 10"}},
        {"at_500_ms", {{1, 10, 10, 1000}, {1, 10, 10, 1500}}, {"LDown 1 10 10", "LDbl 1 10 10"}},
        {"at_501_ms", {{1, 10, 10, 1000}, {1, 10, 10, 1501}}, {"LDown 1 10 10", "LDown 1 10 10"}},
        {"third_is_plain", {{1, 5, 5, 100}, {1, 5, 5, 200}, {1, 5, 5, 300}, {1, 5, 5, 400}},
         {"LDown 1 5 5", "LDbl 1 5 5", "LDown 1 5 5", "LDbl 1 5 5"}},
        {"inside_box", {{1, 10, 10, 1000}, {1, 12, 8, 1100}}, {"LDown 1 10 10", "LDbl 1 12 8"}},
        {"outside_box", {{1, 10, 10, 1000}, {1, 13, 10, 1100}}, {"LDown 1 10 10", "LDown 1 13 10"}},
        {"other_button", {{1, 10, 10, 1000}, {3, 10, 10, 1100}}, {"LDown 1 10 10", "RDown 2 10 10"}},
        {"right_double", {{3, 10, 10, 1000}, {3, 10, 10, 1100}}, {"RDown 2 10 10", "RDbl 2 10 10"}},
        {"middle_between", {{1, 10, 10, 1000}, {2, 10, 10, 1050}, {1, 10, 10, 1100}},
         {"LDown 1 10 10", "LDown 1 10 10"}},
        {"wheel_never_counts", {{1, 10, 10, 1000}, {4, 10, 10, 1050}, {5, 10, 10, 1060}, {1, 10, 10, 1100}},
         {"LDown 1 10 10", "LDbl 1 10 10"}},
        {"server_time_wraps", {{1, 10, 10, 0xFFFFFF00u}, {1, 10, 10, 0x00000050u}}, {"LDown 1 10 10", "LDbl 1 10 10"}},
    };
    for (const Case& c : cases) {
        // Without this the last press of one case could pair up with the first press of the next.
        cposResetDoubleClick();
        RecordingWidget w(nullptr, false);
        place(w);
        for (const Press& p : c.presses) {
            cposHeadlessInject(button(CPOSEvent::kButtonPress, w, p.button, p.x, p.y, p.time));
            // The release comes 5 ms after the press, with the button still in its state.
            // Double-click time runs from press to press.
            cposHeadlessInject(button(CPOSEvent::kButtonRelease, w, p.button, p.x, p.y, p.time + 5,
                                      bitOf(p.button)));
        }
        cpIdlePump();
        // Releases and focus changes are recorded too, so only the kinds under test are compared.
        EXPECT_EQ(w.only({"LDown", "LDbl", "RDown", "RDbl"}), c.downs) << c.name;
    }
}

TEST_F(Headless, WheelStepsCarryScreenCoordinatesAndTheHeldState) {
    RecordingWidget w(nullptr, false);
    place(w, 50, 40);
    // The window stands at (50, 40), so the point (10, 20) inside it is reported as (60, 60). The
    // record lists step, state and screen position.
    cposHeadlessInject(button(CPOSEvent::kButtonPress, w, kOSButtonWheelUp, 10, 20, 1, kShift));
    cposHeadlessInject(button(CPOSEvent::kButtonRelease, w, kOSButtonWheelUp, 10, 20, 2, kShift));
    cposHeadlessInject(button(CPOSEvent::kButtonPress, w, kOSButtonWheelDown, 11, 21, 3, kButtonLeft));
    // The sideways wheel leaves no record, and neither does the release of a wheel button above.
    cposHeadlessInject(button(CPOSEvent::kButtonPress, w, kOSButtonWheelLeft, 11, 21, 4));
    cpIdlePump();
    EXPECT_EQ(w.only({"Wheel", "LDown", "LUp"}),
              (std::vector<std::string>{"Wheel 1 64 60 60", "Wheel -1 1 61 61"}));
}

TEST_F(Headless, ButtonAndModifierStateIsTheStateAfterTheEvent) {
    RecordingWidget w(nullptr, false);
    place(w);
    // Starts at -1 so that a call that leaves it unchanged is noticed.
    int polled = -1;
    getMouseAndModifierState(polled);
    EXPECT_EQ(polled, 0);
    cposHeadlessInject(keyEvent(CPOSEvent::kKeyPress, w, kKeyShift, 0, 0));
    cposHeadlessInject(button(CPOSEvent::kButtonPress, w, kOSButtonLeft, 3, 4, 10, kShift));
    cposHeadlessInject(button(CPOSEvent::kButtonPress, w, kOSButtonRight, 3, 4, 20, kShift | kButtonLeft));
    cpIdlePump();
    getMouseAndModifierState(polled);
    EXPECT_EQ(polled, kShift | kButtonLeft | kButtonRight);
    cposHeadlessInject(button(CPOSEvent::kButtonRelease, w, kOSButtonLeft, 3, 4, 30, kShift | kButtonLeft | kButtonRight));
    cposHeadlessInject(keyEvent(CPOSEvent::kKeyRelease, w, kKeyShift, 0, kShift | kButtonRight));
    cpIdlePump();
    // Each event carries the state before it, and the record shows the state after it. The left
    // press arrives with 64 (Shift) and is recorded as 65, the right press goes from 65 to 67, and
    // the left release from 67 to 66. Key records leave out the mouse buttons: the last one shows
    // 0 although the right button is still down, which the polled state below confirms.
    EXPECT_EQ(w.records, (std::vector<std::string>{"Key 64 00050000", "SetFocus", "LDown 65 3 4", "RDown 67 3 4",
                                                   "LUp 66 3 4", "KeyUp 0 00050000"}));
    getMouseAndModifierState(polled);
    EXPECT_EQ(polled, kButtonRight);
}

// A record shows the state after the event and then eight hex digits: the upper four are the key
// code, the lower four the character. Space fills both halves at once, 000B0020. Escape makes two
// records, one for the key and one for its character.
TEST_F(Headless, KeyRecordsAsWindowsMakesThem) {
    struct Case {
        const char* name;
        int key;
        std::uint32_t character;
        int state;
        bool keypad;
        std::vector<std::string> records;
    };
    // Return, Tab, Back and Delete keep the key code and drop their character. Alt alone
    // suppresses text, but Alt with Control is AltGr and types. A character above 0xFFFF does not
    // fit the lower half and is dropped. A keypad key with NumLock on gives just its character;
    // with NumLock off it gives the key and then the character, except for the separator, which
    // gives only the key. The modifier keys show their own bit: Control pressed with Shift held is
    // 32 + 64 = 96.
    const Case cases[] = {
        {"letter", 0, 'a', 0, false, {"Key 0 00000061"}},
        {"shifted_letter", 0, 'A', kShift, false, {"Key 64 00000041"}},
        {"space", kKeySpace, ' ', 0, false, {"Key 0 000B0020"}},
        {"return", kKeyReturn, 13, 0, false, {"Key 0 00030000"}},
        {"tab", kKeyTab, 9, 0, false, {"Key 0 00020000"}},
        {"back", kKeyBack, 8, 0, false, {"Key 0 00010000"}},
        {"escape_and_its_character", kKeyEscape, 27, 0, false, {"Key 0 00040000", "Key 0 0000001B"}},
        {"delete_types_nothing", kKeyDelete, 127, 0, false, {"Key 0 00190000"}},
        {"f10_types_nothing", kKeyF10, 0, 0, false, {"Key 0 00340000"}},
        {"alt_letter_types_nothing", 0, 'x', kAlt, false, {}},
        {"alt_gr_types", 0, 0x20AC, kAlt | kControl, false, {"Key 288 000020AC"}},
        {"control_letter", 0, 1, kControl, false, {"Key 32 00000001"}},
        {"non_latin", 0, 0x0436, 0, false, {"Key 0 00000436"}},
        {"outside_the_plane", 0, 0x1F600, 0, false, {}},
        {"pad_8_numlock_on", kKeyUp, '8', kNumLock, true, {"Key 512 00000038"}},
        {"pad_8_numlock_off", kKeyUp, '8', 0, true, {"Key 0 00110000", "Key 0 00000038"}},
        {"pad_up_with_numlock_on", kKeyUp, 0, kNumLock, false, {"Key 512 00110000"}},
        {"pad_multiply_numlock_on", kKeyMultiply, '*', kNumLock, true, {"Key 512 0000002A"}},
        {"pad_multiply_numlock_off", kKeyMultiply, '*', 0, true, {"Key 0 00250000", "Key 0 0000002A"}},
        {"pad_separator", kKeyDelete, ',', 0, true, {"Key 0 00190000"}},
        {"f1", kKeyF1, 0, 0, false, {"Key 0 002B0000"}},
        {"f24", kKeyF24, 0, 0, false, {"Key 0 00420000"}},
        {"alt_key_itself", kKeyAlt, 0, 0, false, {"Key 256 00080000"}},
        {"control_key_itself", kKeyControl, 0, kShift, false, {"Key 96 00060000"}},
    };
    for (const Case& c : cases) {
        // A new widget for each case, so no records are left over from the one before.
        RecordingWidget w(nullptr, false);
        place(w);
        cposHeadlessInject(keyEvent(CPOSEvent::kKeyPress, w, c.key, c.character, c.state, c.keypad));
        cpIdlePump();
        EXPECT_EQ(w.only({"Key"}), c.records) << c.name;
    }
}

TEST_F(Headless, KeyUpCarriesOnlyTheKeyCode) {
    RecordingWidget w(nullptr, false);
    place(w);
    cposHeadlessInject(keyEvent(CPOSEvent::kKeyRelease, w, 0, 'a', 0));
    cposHeadlessInject(keyEvent(CPOSEvent::kKeyRelease, w, kKeyLeft, 0, kControl));
    cposHeadlessInject(keyEvent(CPOSEvent::kKeyRelease, w, kKeyUp, '8', kNumLock, true));
    cpIdlePump();
    // One record for three releases: the letter has no key code, and the keypad key counts as a
    // typed character while NumLock is on.
    EXPECT_EQ(w.records, (std::vector<std::string>{"KeyUp 32 00100000"}));
}

TEST_F(Headless, ThePressingWindowCapturesThePointerAndTakesTheFocus) {
    RecordingWidget a(nullptr, false);
    RecordingWidget b(nullptr, false);
    place(a, 0, 0, 100, 100);
    place(b, 300, 0, 100, 100);
    cposHeadlessInject(button(CPOSEvent::kButtonPress, a, kOSButtonLeft, 10, 10, 1));
    // The event is addressed to b, which starts at x = 300, so the point (5, 6) in it is (305, 6)
    // for a. The capture sends the move to a in a's own coordinates.
    CPOSEvent move = button(CPOSEvent::kMotion, b, 0, 5, 6, 2, kButtonLeft);
    cposHeadlessInject(move);
    cpIdlePump();
    EXPECT_EQ(cposHeadlessCapture(), a.window());
    // Releasing the button ends the capture, but the release itself still goes to a.
    cposHeadlessInject(button(CPOSEvent::kButtonRelease, b, kOSButtonLeft, 7, 8, 3, kButtonLeft));
    cposHeadlessInject(move); // no capture any more
    cpIdlePump();
    EXPECT_EQ(a.records, (std::vector<std::string>{"SetFocus", "LDown 1 10 10", "Move 1 305 6", "LUp 0 307 8"}));
    EXPECT_EQ(b.records, (std::vector<std::string>{"Move 1 5 6"}));
    EXPECT_EQ(cposHeadlessCapture(), 0u);

    cposHeadlessInject(button(CPOSEvent::kButtonPress, b, kOSButtonRight, 1, 1, 1000));
    cpIdlePump();
    EXPECT_EQ(a.records.back(), "KillFocus");
    // Index 0 holds the move that reached b after the capture had ended.
    EXPECT_EQ(b.records[1], "SetFocus");
    EXPECT_EQ(cposHeadlessFocus(), b.window());

    // A hidden window takes no focus.
    b.hide();
    a.setFocus();
    a.hide();
    // Refused, because b is hidden. The focus stays with a, which was visible when it asked and
    // does not lose it by being hidden.
    b.setFocus();
    EXPECT_EQ(cposHeadlessFocus(), a.window());
}

TEST_F(Headless, AWidgetReleasedByItsOwnHandlerLivesUntilTheHandlerReturns) {
    // Reports its own destruction through a pointer to a variable that outlives it, since the
    // widget cannot be asked once it is gone.
    struct Counted : RecordingWidget {
        using RecordingWidget::RecordingWidget;
        ~Counted() override { *gone = true; }
        bool* gone = nullptr;
    };
    bool gone = false;
    // Made with new because the last release deletes the widget. The creator holds one reference
    // from the start.
    auto* w = new Counted(nullptr, false);
    w->gone = &gone;
    place(*w);
    bool aliveInHandler = false;
    w->onLeftDown = [&](RecordingWidget& self) {
        self.release(); // the creator's reference
        // The one remaining reference is held by the dispatcher while the handler runs. Without
        // it, release would destroy the widget under its own handler.
        aliveInHandler = !gone && self.refCount() == 1;
    };
    cposHeadlessInject(button(CPOSEvent::kButtonPress, *w, kOSButtonLeft, 1, 1, 1));
    cpIdlePump();
    EXPECT_TRUE(aliveInHandler);
    // The dispatcher has dropped its reference after the handler returned, so the widget is gone
    // before the pump ends.
    EXPECT_TRUE(gone);
}

TEST_F(Headless, InvalidAreasArePaintedAtThePumpAndRedrawPaintsAtOnce) {
    RecordingWidget w(nullptr, false);
    place(w, 0, 0, 8, 4);
    cpIdlePump(); // the exposure of show
    EXPECT_EQ(w.paints, 1);
    // The four numbers are left, top, right and bottom, with right and bottom exclusive.
    EXPECT_EQ(std::vector<int>(w.lastDirty, w.lastDirty + 4), (std::vector<int>{0, 0, 8, 4}));
    const int a[4] = {1, 1, 3, 2};
    const int b[4] = {5, 0, 7, 3};
    const int outside[4] = {-5, -5, 100, 2};
    // Two invalid areas before one pump are merged into the smallest rectangle that holds both:
    // {1, 1, 3, 2} and {5, 0, 7, 3} become {1, 0, 7, 3}, painted once.
    w.invalidateRect(a);
    w.invalidateRect(b);
    EXPECT_EQ(w.paints, 1);
    cpIdlePump();
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(std::vector<int>(w.lastDirty, w.lastDirty + 4), (std::vector<int>{1, 0, 7, 3}));
    cpIdlePump();
    EXPECT_EQ(w.paints, 2) << "nothing left to paint";
    // The picture is set only now, for the immediate redraw. Each pixel gets a different opaque
    // value, so a shifted or swapped copy would show.
    w.picture.resize(8 * 4);
    for (std::size_t i = 0; i < w.picture.size(); ++i)
        w.picture[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
    w.pictureWidth = 8;
    w.pictureHeight = 4;
    // Paints before it returns, without a pump, and the area is cut to the window first: {-5, -5,
    // 100, 2} becomes {0, 0, 8, 2}.
    w.redrawRect(outside);
    EXPECT_EQ(w.paints, 3);
    EXPECT_EQ(std::vector<int>(w.lastDirty, w.lastDirty + 4), (std::vector<int>{0, 0, 8, 2})) << "clipped";
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(cposHeadlessPixels(w.window(), pixels, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    // All four rows are expected, although the dirty area covered just the upper two.
    EXPECT_EQ(pixels, w.picture);
}

TEST_F(Headless, PopupsArePlacedRelativeToTheirOwnersAndChildrenToTheirParent) {
    RecordingWidget owner(nullptr, false);
    place(owner, 100, 50, 300, 200);
    // The second argument decides between a child window and a top-level window that is merely
    // owned. Both are placed relative to the given widget: 100 + 10 and 50 + 20.
    RecordingWidget popup(&owner, false);
    RecordingWidget child(&owner, true);
    place(popup, 10, 20, 30, 30);
    place(child, 10, 20, 30, 30);
    CPHeadlessWindowInfo info;
    ASSERT_TRUE(cposHeadlessWindowInfo(popup.window(), info));
    EXPECT_FALSE(info.child);
    EXPECT_EQ(info.owner, owner.window());
    EXPECT_EQ(info.screen.left, 110);
    EXPECT_EQ(info.screen.top, 70);
    ASSERT_TRUE(cposHeadlessWindowInfo(child.window(), info));
    EXPECT_TRUE(info.child);
    EXPECT_EQ(info.parent, owner.window());
    EXPECT_EQ(info.screen.left, 110) << "a child's position is its parent's plus its own";
    EXPECT_EQ(info.screen.top, 70);

    // recreate: a top-level window with the old screen rectangle, owned by the given widget.
    const CPWindowHandle old = child.window();
    child.recreate(&owner);
    EXPECT_NE(child.window(), old);
    // The old handle must no longer lead to the widget, or late events for the old window would
    // still reach it.
    EXPECT_EQ(CPOSWidget::findWidget(old), nullptr);
    EXPECT_EQ(CPOSWidget::findWidget(child.window()), &child);
    ASSERT_TRUE(cposHeadlessWindowInfo(child.window(), info));
    EXPECT_FALSE(info.child);
    EXPECT_EQ(info.screen.left, 110);
    // The position, until now relative to the parent, has been turned into screen coordinates. The
    // width of 30 is kept: 110 + 30.
    EXPECT_EQ(info.screen.right, 140);
}

TEST_F(Headless, AWindowDestroyedUnderUsIsForgotten) {
    RecordingWidget host;
    host.attach(0xABC0, false); // a foreign window: no window-system call
    EXPECT_EQ(cposActiveBackend(), nullptr);
    // The first window of our own, made as a child of the foreign one. This is what opens the
    // backend.
    RecordingWidget editor(&host, true);
    place(editor, 0, 0);
    ASSERT_NE(editor.window(), 0u);
    CPHeadlessWindowInfo info;
    ASSERT_TRUE(cposHeadlessWindowInfo(editor.window(), info));
    EXPECT_EQ(info.parent, 0xABC0u);
    // Stands for the window system's report that the window was destroyed from outside, for
    // instance together with its parent. The widget did not ask for it and must drop its handle.
    CPOSEvent gone;
    gone.type = CPOSEvent::kDestroyed;
    gone.window = editor.window();
    cposHeadlessInject(gone);
    cpIdlePump();
    EXPECT_EQ(editor.window(), 0u);
    // The lost window was the only one of our own, so the backend closes just as after a normal
    // destroy.
    EXPECT_EQ(cposActiveBackend(), nullptr);
    editor.show(); // nothing happens: the window is not made again
    EXPECT_EQ(editor.window(), 0u);
    // The foreign window was not reported as gone, so its widget stays registered.
    EXPECT_EQ(CPOSWidget::findWidget(0xABC0), &host);
}

TEST_F(Headless, TimersTickFromThePumpOnlyWhileAWindowIsOpen) {
    // Static, because a lambda without captures, which can serve as the plain clock function, is
    // able to reach it.
    static std::uint64_t now = 0;
    CPOSTimer::setClock([] { return now; });
    CPTimer timer;
    int ticks = 0;
    // The handler captures nothing either, so the counter travels as the context pointer.
    timer.signal().connect(&ticks, [](void* context, void*) { ++*static_cast<int*>(context); });
    ASSERT_TRUE(timer.start(10));
    now += 20;
    cpIdlePump();
    EXPECT_EQ(ticks, 0) << "no window: the pump does nothing";
    {
        RecordingWidget w(nullptr, false);
        place(w);
        cpIdlePump();
        // The tick that was due before the window opened is not lost. Although 20 ms cover two
        // periods, it comes once.
        EXPECT_EQ(ticks, 1);
        cpIdlePump();
        EXPECT_EQ(ticks, 1) << "not due again";
        // The next tick is counted from the late one at 20 ms, so it is due at 30.
        now += 10;
        cpIdlePump();
        EXPECT_EQ(ticks, 2);
    }
    // The clock is shared by the whole process and would otherwise stay fixed for later tests.
    CPOSTimer::setClock(nullptr);
}

TEST_F(Headless, TheCursorShowsUntilTheNextPump) {
    setMouseCursor(kCursorWait);
    EXPECT_EQ(currentMouseCursor(), kCursorArrow) << "no window system: nothing is shown";
    RecordingWidget w(nullptr, false);
    place(w);
    setMouseCursor(kCursorWait);
    EXPECT_EQ(cposHeadlessCursor(), kCursorWait);
    // Each pump puts the arrow back, so a cursor that should stay has to be set again after it.
    cpIdlePump();
    EXPECT_EQ(cposHeadlessCursor(), kCursorArrow);
    // A number that stands for no cursor shows the arrow.
    setMouseCursor(12);
    EXPECT_EQ(cposHeadlessCursor(), kCursorArrow);
    setMouseCursor(kCursorSizeWE);
    EXPECT_EQ(currentMouseCursor(), kCursorSizeWE);
    cpIdlePump();
    EXPECT_EQ(currentMouseCursor(), kCursorArrow);
}

TEST_F(Headless, ClipboardWithAndWithoutAWindowSystem) {
    // No window is open, so the text has to be kept inside the process. The two bytes after the
    // blank are one UTF-8 character and must come back unchanged.
    clipboardSetText("plain \xC3\xA4");
    EXPECT_EQ(clipboardGetText(), "plain \xC3\xA4");
    RecordingWidget w(nullptr, false);
    place(w);
    clipboardSetText("copied");
    EXPECT_EQ(clipboardGetText(), "copied");
    // One byte over the limit. The text is refused as a whole and not shortened, so the earlier
    // one remains.
    clipboardSetText(std::string(kClipboardMaxBytes + 1, 'x'));
    EXPECT_EQ(clipboardGetText(), "copied") << "a text above the cap is not taken";
}

TEST_F(Headless, ABitmapIsBlittedWhole) {
    // Overrides just the painting and hands over its bitmap without looking at the dirty area.
    struct BitmapWidget : CPWidget {
        using CPWidget::CPWidget;
        CPBitmap bitmap;
        void onPaint(CPPaintContext& context) override { context.blit(bitmap); }
    };
    BitmapWidget w(nullptr, false);
    w.bitmap.resize(6, 3);
    // The colour is built from the position, so each of the 18 pixels is unique and an exchange of
    // rows and columns would be noticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            w.bitmap.setPixel(x, y, 0xFF000000u | static_cast<unsigned>(x << 16 | y << 8 | (x + y)));
    place(w, 0, 0, 6, 3);
    cpIdlePump();
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(cposHeadlessPixels(w.window(), pixels, width, height));
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(w.bitmap.pixels(), w.bitmap.pixels() + 18));
    w.bitmap.clear();
    // The temporary array lives until the end of this statement, long enough for the call to read
    // the four numbers.
    w.invalidateRect(std::array<int, 4>{0, 0, 6, 3}.data());
    cpIdlePump(); // an empty bitmap blits nothing
    ASSERT_TRUE(cposHeadlessPixels(w.window(), pixels, width, height));
    // Pixel 7 is x = 1, y = 1 in a row of six: red 1, green 1, blue 1 + 1 = 2. The old picture
    // remains in the window.
    EXPECT_EQ(pixels[7], 0xFF010102u);
}
