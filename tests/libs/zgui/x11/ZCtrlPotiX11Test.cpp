// A knob in a window on a private Xvfb server, turned by a real pointer drag and by wheel steps.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "X11ForeignParent.h"
#include "X11TestPump.h"
#include "XvfbServer.h"
#include "ZCtrlPoti.h"
#include "ZWindow.h"
#include "os/CPOSBackend.h"
#include "os/CPOSProcess.h"

namespace {

// Turns a knob by a pointer drag and by wheel clicks and follows its value by arithmetic: 0.5 at
// the start, 0.55 after the drag, 0.59 after two wheel steps up and 0.57 after one down. The
// handler appends the value at each change, so the vector gives both the last value reported and
// the number of reports. The argument is read as a pointer to a ZCtrlBase pointer, and the
// downcast holds because a ZCtrlPoti is what the test connects.
void recordValue(void* context, void* argument) {
    auto* control = *static_cast<ZCtrlBase**>(argument);
    static_cast<std::vector<float>*>(context)->push_back(static_cast<ZCtrlPoti*>(control)->value());
}

TEST(ZCtrlPotiX11, TurnedByADragAndByWheelSteps) {
    if (!cposProgramOnPath("Xvfb") || !cposProgramOnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start";
    Display* foreign = XOpenDisplay(server.display().c_str());
    ASSERT_NE(foreign, nullptr);
    cposSetBackendPreference("x11");
    Window parent = createForeignParent(foreign, 200, 200);
    // The mouse mode is static, shared by every knob in the process, so it is put back at the end
    // for later tests.
    const int savedMode = ZCtrlPoti::sMouseMode;
    ZCtrlPoti::sMouseMode = 2;
    {
        std::vector<float> emitted;
        auto host = std::make_unique<CPWidget>();
        host->attach(parent, false);
        auto* win = new ZWindow(nullptr, "editor", true);
        win->create(host.get(), true);
        win->setSize(ZSize(100, 100));
        win->setPosition(ZPoint(10, 20));
        auto* knob = new ZCtrlPoti(win, "knob");
        knob->setPosition(ZPoint(20, 20));
        knob->setSize(ZSize(40, 40));
        knob->setValue(0.5f);
        knob->valueChanged().connect(&emitted, &recordValue);
        win->show();
        ASSERT_NE(win->osWindow(), 0u);
        pumpUntil([] { return false; }, 200);

        // The knob's centre on the screen: window (10, 20) + knob (20, 20) + (20, 20).
        ASSERT_TRUE(xdotool({"mousemove", "50", "60", "mousedown", "1"}));
        // The focus shows that the press was handled; the drag starts from there.
        ASSERT_TRUE(pumpUntil([&] { return win->focus() == knob; }));
        ASSERT_TRUE(xdotool({"mousemove", "50", "55", "mousemove", "50", "50", "mouseup", "1"}));
        // The threshold sits just under 0.55, because float steps may end slightly below it.
        ASSERT_TRUE(pumpUntil([&] { return knob->value() >= 0.5499f; }));
        EXPECT_NEAR(knob->value(), 0.55f, 1e-5) << "ten pixels up raise a linear knob by 0.05";
        ASSERT_FALSE(emitted.empty());
        EXPECT_EQ(emitted.back(), knob->value());
        EXPECT_LE(emitted.size(), 2u) << "once per move event that changed the value";

        // Emptied so that the sizes awaited below count wheel steps alone.
        emitted.clear();
        // X11 reports the wheel as buttons 4 (up) and 5 (down). The pointer still rests at (50,
        // 50), which is (20, 10) within the knob.
        ASSERT_TRUE(xdotool({"click", "4", "click", "4"}));
        ASSERT_TRUE(pumpUntil([&] { return emitted.size() >= 2; }));
        EXPECT_NEAR(knob->value(), 0.59f, 1e-5) << "two wheel steps up";
        ASSERT_TRUE(xdotool({"click", "5"}));
        ASSERT_TRUE(pumpUntil([&] { return emitted.size() >= 3; }));
        EXPECT_NEAR(knob->value(), 0.57f, 1e-5) << "one wheel step down";
        win->clear();
        win->release();
        host.reset();
    }
    ZCtrlPoti::sMouseMode = savedMode;
    EXPECT_EQ(cposActiveBackend(), nullptr);
    cposSetBackendPreference(nullptr);
    XDestroyWindow(foreign, parent);
    XCloseDisplay(foreign);
}

} // namespace
