// Buttons and button groups read from layouts and driven by scripted mouse input on the headless
// backend: states, shown graphics, emitted signals, layout round trips and copies.
#include "CPTimer.h"
#include "../xml/XMLTestSupport.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZLayoutWriter.h"
#include "ZWindow.h"
#include "ZWindowTestInput.h"
#include "os/CPOSBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Time as the timers see it. SetUp gives it a fixed value and no test moves it on, so no result
// depends on how long a test runs.
std::uint64_t gNow = 0;
std::uint64_t fakeClock() {
    return gNow;
}

// Justified on both axes, a graphic takes the size of what it lies in, so the layouts below need
// not give sizes for the graphics.
const char* const kJustified = "<ZAlignment AlignHJustify='True' AlignVJustify='True'/>";

// A 20x20 button at x with a face and one rectangle per named state graphic.
std::string button(const char* name, int x, const std::vector<std::string>& states, const char* extra = "") {
    std::string s = std::string("<ZCtrlButton Name='") + name + "' " + extra + "><Position x='" + std::to_string(x) +
                    "' y='10'/><Size width='20' height='20'/><ZGraphicRect Name='Face'>" + kJustified +
                    "</ZGraphicRect><ZGraphicGroup Name='Values'>" + kJustified;
    // The state graphics sit in a group of their own, which lets shown() list them without meeting
    // Face, Hover or LDown.
    for (const std::string& state : states)
        s += "<ZGraphicRect Name='" + state + "'>" + kJustified + "</ZGraphicRect>";
    // Both start hidden, so a test that finds one visible knows that the button has shown it.
    s += std::string("</ZGraphicGroup><ZGraphicRect Name='Hover' Visible='False'>") + kJustified +
         "</ZGraphicRect><ZGraphicRect Name='LDown' Visible='False'>" + kJustified + "</ZGraphicRect></ZCtrlButton>";
    return s;
}

// A signal receiver that is connected as its own context. It must be disconnected before it goes
// out of scope if the signal lives longer.
struct Counter {
    int count = 0;
    ZCtrlBase* last = nullptr;
    static void on(void* context, void* argument) {
        auto* self = static_cast<Counter*>(context);
        ++self->count;
        // The argument points to a pointer to the sender, so last can be compared with the button
        // or group that emitted.
        self->last = *static_cast<ZCtrlBase**>(argument);
    }
};

class Buttons : public ::testing::Test {
protected:
    // The backend preference has to be set before load() creates a window, so this comes first in
    // derived fixtures too.
    void SetUp() override {
        cposSetBackendPreference("headless");
        gNow = 1000000;
        CPOSTimer::setClock(&fakeClock);
    }
    // The window goes while the fake clock and the headless backend are still in place. A test
    // that releases the window itself must set win to null, or it would be released twice here.
    void TearDown() override {
        if (win)
            win->release();
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
    }
    // Overwrites win without releasing an earlier window, so a test that loads in a loop releases
    // it first. A failed assertion leaves just this function, and the test itself carries on.
    void load(const std::string& body) {
        win = new ZWindow(nullptr, "w");
        const std::string layout = "<ZWindow><Size width='200' height='60'/>" + body + "</ZWindow>";
        ASSERT_TRUE(win->loadFromMemory(layout.data(), static_cast<int>(layout.size())));
        win->show();
    }
    // Gives null both for an unknown name and for a control that is not a ZCtrlButton.
    ZCtrlButton* find(const char* name) { return dynamic_cast<ZCtrlButton*>(win->findButton(name)); }
    // The first argument of mouse() holds the buttons that are down during the event, so a press
    // passes the left one and a release passes 0. The default y of 20 is the middle of the
    // buttons, which reach from 10 to 30.
    void press(int x, int y = 20) { win->onLButtonDown(mouse(kButtonLeft, x, y)); }
    void releaseAt(int x, int y = 20) { win->onLButtonUp(mouse(0, x, y)); }
    void clickAt(int x, int y = 20) {
        press(x, y);
        releaseAt(x, y);
    }

    ZWindow* win = nullptr;
};

// The names of the visible state graphics of b.
std::string shown(ZCtrlButton* b) {
    std::string out;
    // The result is used unchecked, so b must come from a layout with a Values group, as button()
    // writes it. Names are joined with commas: two states visible at once would read "0,1" and
    // fail a comparison with a single name.
    ZGraphicBase* values = b->graphics().findChildByName("Values");
    for (ZGraphicBase* g : values->children())
        if (g->isVisible())
            out += (out.empty() ? "" : ",") + g->name();
    return out;
}

bool visible(ZCtrlButton* b, const char* graphic) {
    return b->graphics().findChildByName(graphic)->isVisible();
}

TEST_F(Buttons, ClicksCycleThroughTheStateGraphicsAndEmitEachTime) {
    struct Case {
        const char* what;
        std::vector<std::string> states;
        std::vector<int> values;   // after each click
        std::vector<std::string> shown;
    };
    // With two or more state graphics a click moves to (value + 1) modulo their number, so three
    // states run 1, 2, 0, 1. With none or one the value stays 0, and a lone graphic named 1
    // therefore never appears. The graphic is looked up by the value as its name, while the count
    // includes other names: "x" makes a third state, and value 1 shows nothing.
    const Case cases[] = {
        {"no state graphics: a click button", {}, {0, 0}, {"", ""}},
        {"a single graphic named 1", {"1"}, {0, 0}, {"", ""}},
        {"a switch", {"0", "1"}, {1, 0, 1}, {"1", "0", "1"}},
        {"three states", {"0", "1", "2"}, {1, 2, 0, 1}, {"1", "2", "0", "1"}},
        {"a state without its graphic shows nothing", {"0", "x", "2"}, {1, 2, 0}, {"", "2", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(button("b", 10, c.states));
        ZCtrlButton* b = find("b");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->stateCount(), static_cast<int>(c.states.size()));
        Counter clicks;
        b->clicked().connect(&clicks, &Counter::on);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            clickAt(15);
            EXPECT_EQ(b->value(), c.values[i]) << "click " << i;
            if (!c.states.empty()) {
                EXPECT_EQ(shown(b), c.shown[i]) << "click " << i;
            }
            EXPECT_EQ(clicks.count, static_cast<int>(i + 1));
            EXPECT_EQ(clicks.last, b);
        }
        // The counter ends with this pass of the loop, so it is taken off the signal first. The
        // window then makes way for the one that the next case loads.
        b->clicked().disconnect(&clicks);
        win->release();
        win = nullptr;
    }
}

TEST_F(Buttons, SetValueShowsAndReportsAChangeButNeverEmits) {
    load(button("b", 10, {"0", "1"}));
    ZCtrlButton* b = find("b");
    Counter clicks;
    b->clicked().connect(&clicks, &Counter::on);
    EXPECT_EQ(shown(b), "0");
    // setValue returns whether the value changed, which is why the same call gives false the
    // second time.
    EXPECT_TRUE(b->setValue(1));
    EXPECT_EQ(shown(b), "1");
    EXPECT_FALSE(b->setValue(1));
    EXPECT_EQ(shown(b), "1");
    // A value past the last state is stored all the same. No graphic is named 7, so both are
    // hidden.
    EXPECT_TRUE(b->setValue(7));
    EXPECT_EQ(shown(b), "");
    EXPECT_EQ(clicks.count, 0);
    // Back to 0 from the 7 above, so that the click has a known result: 0 becomes 1 in a button
    // with two states.
    b->setValue(0);
    b->click();
    EXPECT_EQ(b->value(), 1);
    EXPECT_EQ(shown(b), "1");
    EXPECT_EQ(clicks.count, 1) << "click acts as the user's click";
    b->clicked().disconnect(&clicks);
}

TEST_F(Buttons, DownAndHoverGraphicsFollowTheMouseAndAReleaseOutsideIsNoClick) {
    load(button("b", 10, {"0", "1"}));
    ZCtrlButton* b = find("b");
    Counter clicks;
    b->clicked().connect(&clicks, &Counter::on);
    win->onMouseMove(mouse(0, 15, 20));
    EXPECT_TRUE(visible(b, "Hover"));
    EXPECT_FALSE(visible(b, "LDown"));
    press(15);
    EXPECT_TRUE(visible(b, "LDown"));
    EXPECT_EQ(b->value(), 0) << "the press alone changes nothing";
    // The pointer is dragged off the button with the left button still held, and the release there
    // must drop the press without a click.
    win->onMouseMove(mouse(kButtonLeft, 150, 50));
    releaseAt(150, 50);
    EXPECT_FALSE(visible(b, "LDown"));
    EXPECT_EQ(b->value(), 0);
    EXPECT_EQ(clicks.count, 0);
    // Hover is checked after this plain move and not during the drag, so the test leaves open what
    // it shows while the button is held.
    win->onMouseMove(mouse(0, 150, 50));
    EXPECT_FALSE(visible(b, "Hover"));
    b->clicked().disconnect(&clicks);
}

TEST_F(Buttons, TheValueAttributeReadsWithBaseDetectionAndWritesOnlyWhenNotZero) {
    struct Case {
        const char* attribute;
        int value;
        std::string shown;
    };
    // The prefix sets the base: 0x2 is hexadecimal 2, and 010 is octal, so 8. The layout has
    // graphics for 0 to 2, so 8 is kept as the value but shows nothing.
    const Case cases[] = {{"", 0, "0"}, {"Value='1'", 1, "1"}, {"Value='0x2'", 2, "2"}, {"Value='010'", 8, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        load(button("b", 10, {"0", "1", "2"}, c.attribute));
        ZCtrlButton* b = find("b");
        EXPECT_EQ(b->value(), c.value);
        EXPECT_EQ(shown(b), c.shown) << "the graphics read after the attribute are updated on load";
        xmltest::StringSink sink;
        ZLayoutWriter writer(&sink, std::string());
        b->writeObject(writer);
        // The equals sign matters here: the group named Values is part of the same text, and a
        // search for the bare word would find it even when the attribute is left out.
        const bool written = sink.text.find("Value=") != std::string::npos;
        EXPECT_EQ(written, c.value != 0) << sink.text;
        win->release();
        win = nullptr;
    }
    // Written even without a name.
    ZCtrlButton unnamed;
    EXPECT_TRUE(unnamed.shouldWrite());
    // A group without a name, in contrast, is not written.
    ZCtrlButtonGroup group;
    EXPECT_FALSE(group.shouldWrite());
}

class Groups : public Buttons {
protected:
    // Four buttons, a plain control between the second and the third.
    void SetUp() override {
        Buttons::SetUp();
        // From left to right the buttons cover x 0 to 20, 30 to 50, 60 to 80 and 90 to 110, which
        // the click positions in the tests rely on. The plain control is child 2, so for b2 and b3
        // the child index is one higher than the button index.
        load("<ZCtrlButtonGroup Name='PageSwitch'><Size width='200' height='60'/>" + button("b0", 0, {"0", "1"}) +
             button("b1", 30, {"0", "1"}) + "<ZCtrlToolTip Name='other'><Position x='55' y='0'/><Size width='5' height='5'/></ZCtrlToolTip>" +
             button("b2", 60, {"1"}) + button("b3", 90, {"0", "1", "2"}) + "</ZCtrlButtonGroup>");
        group = dynamic_cast<ZCtrlButtonGroup*>(win->childByName("PageSwitch"));
        ASSERT_NE(group, nullptr);
        // The order matches the group's button indices, so buttons[i] is the one that group value
        // i selects.
        for (const char* name : {"b0", "b1", "b2", "b3"})
            buttons.push_back(find(name));
        group->selectionChanged().connect(&changes, &Counter::on);
    }
    // The group goes with the window, so the counter has to leave its signal before the base class
    // releases that window.
    void TearDown() override {
        if (group)
            group->selectionChanged().disconnect(&changes);
        Buttons::TearDown();
    }
    std::vector<int> states() const {
        std::vector<int> out;
        for (ZCtrlButton* b : buttons)
            out.push_back(b->value());
        return out;
    }

    ZCtrlButtonGroup* group = nullptr;
    std::vector<ZCtrlButton*> buttons;
    Counter changes;
};

TEST_F(Groups, AClickSelectsTheButtonAmongTheButtonChildrenAndEmits) {
    struct Step {
        int x;
        int index;
        std::vector<int> states;
    };
    // The steps build on each other, so each one also shows that the button selected before went
    // back to 0. By itself b2 would stay at 0 on a click, having one graphic; it is the group that
    // sets it to 1.
    const Step steps[] = {
        {65, 2, {0, 0, 1, 0}},  // a single graphic named 1: it ends at state 1
        {65, 2, {0, 0, 1, 0}},  // the selected one again: still selected, emitted again
        {15, 0, {1, 0, 0, 0}},
        {95, 3, {0, 0, 0, 1}},  // a three-state button is set back to 1
        {45, 1, {0, 1, 0, 0}},
    };
    int emitted = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        clickAt(s.x);
        EXPECT_EQ(group->value(), s.index);
        EXPECT_EQ(states(), s.states);
        EXPECT_EQ(changes.count, ++emitted);
        EXPECT_EQ(changes.last, group);
    }
    // The last step selected b1, which put b2 back to 0, and b2 has no graphic of that name.
    EXPECT_EQ(shown(buttons[2]), "");
    clickAt(65);
    EXPECT_EQ(shown(buttons[2]), "1");
}

TEST_F(Groups, TheGroupHandlerRunsBeforeOnesConnectedLaterAndReleasesOutsideAreNoClicks) {
    int seen = -1;
    auto onClick = [](void* context, void*) { *static_cast<int*>(context) = 1; };
    buttons[1]->clicked().connect(&seen, onClick);
    Counter later;
    // The base handler counts the call and stores the sender, then 100 times the sender's value is
    // added. One call with the button at 1 gives 1 + 100 = 101.
    buttons[1]->clicked().connect(&later, [](void* context, void* argument) {
        Counter::on(context, argument);
        static_cast<Counter*>(context)->count += 100 * static_cast<ZCtrlButton*>(static_cast<Counter*>(context)->last)->value();
    });
    clickAt(45);
    EXPECT_EQ(later.count, 101) << "the group has set the button back to 1 before the later handler";
    EXPECT_EQ(seen, 1);
    // The release at (150, 55) lies outside all four buttons, so the count stays at the 1 from the
    // click above.
    press(45);
    releaseAt(150, 55);
    EXPECT_EQ(changes.count, 1);
    // loaded() has already run once for the layout. A second connection to b0 would make the next
    // click count twice and give 3 instead of 2.
    group->loaded();
    clickAt(15);
    EXPECT_EQ(changes.count, 2) << "a repeated load does not double the connection";
    // Both receivers are locals, while the window with b1 lives on until TearDown.
    buttons[1]->clicked().disconnect(&seen);
    buttons[1]->clicked().disconnect(&later);
}

TEST_F(Groups, SetValueSelectsWithoutEmittingAndOutOfRangeSelectsNone) {
    // With four buttons the valid indices are 0 to 3. -1 and 4 clear the selection, yet value()
    // still returns them as given. The cases share one group, so 3 after -1 also shows that it
    // recovers from an empty selection.
    const struct {
        int index;
        std::vector<int> states;
    } cases[] = {{2, {0, 0, 1, 0}}, {-1, {0, 0, 0, 0}}, {3, {0, 0, 0, 1}}, {4, {0, 0, 0, 0}}, {0, {1, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        group->setValue(c.index);
        EXPECT_EQ(group->value(), c.index);
        EXPECT_EQ(states(), c.states);
    }
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Groups, ADestroyedGroupLeavesItsButtonsWithoutItsConnection) {
    ZCtrlButton* kept = buttons[0];
    // The extra reference keeps b0 alive when the window releases its controls. It is given back
    // at the end of the test.
    kept->addRef();
    EXPECT_TRUE(kept->clicked().isConnected(group));
    // The group's signal can no longer be reached after the release below, so the counter is
    // disconnected now.
    group->selectionChanged().disconnect(&changes);
    win->release();
    win = nullptr;
    EXPECT_EQ(kept->clicked().connectionCount(), 0);
    kept->click(); // must not reach the freed group
    // Without the group the button simply steps through its two states, from 0 to 1.
    EXPECT_EQ(kept->value(), 1);
    kept->release();
    // TearDown disconnects from the freed group's signal otherwise.
    group = nullptr;
}

TEST_F(Groups, CopiesTakeTheStateWithoutConnections) {
    group->setValue(1);
    auto* copy = static_cast<ZCtrlButtonGroup*>(group->clone());
    EXPECT_EQ(copy->value(), 1);
    EXPECT_EQ(copy->selectionChanged().connectionCount(), 0);
    // The five children are the four buttons and the plain control. Child 1 is b1, as the plain
    // control comes after it.
    ASSERT_EQ(copy->childCount(), 5u);
    auto* copied = dynamic_cast<ZCtrlButton*>(copy->child(1));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->value(), 1);
    EXPECT_EQ(shown(copied), "1");
    // The connection between group and button is not carried over either, so the copied button
    // starts with no receiver at all.
    EXPECT_EQ(copied->clicked().connectionCount(), 0);
    copy->release();

    // The value is set on the button itself and not through the group, which would use no state
    // but 0 and 1. That makes it plain that the clone takes the button's own value.
    buttons[3]->setValue(2);
    auto* button = static_cast<ZCtrlButton*>(buttons[3]->clone());
    EXPECT_EQ(button->value(), 2);
    EXPECT_EQ(shown(button), "2");
    EXPECT_EQ(button->clicked().connectionCount(), 0);
    button->release();
}

} // namespace
