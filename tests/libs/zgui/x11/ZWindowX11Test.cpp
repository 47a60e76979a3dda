// The window as the child of another client's window on a private Xvfb server: it paints its
// tree into the foreign window and receives the input there.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "CPEventPump.h"
#include "X11ForeignParent.h"
#include "X11TestPump.h"
#include "XvfbServer.h"
#include "ZDrawContext.h"
#include "ZWindowTestControls.h"
#include "os/CPOSBackend.h"
#include "os/CPOSProcess.h"

namespace {

// A control that paints its area in one colour.
class SolidControl : public RecordingControl {
public:
    SolidControl(ZCtrlBase* parent, const char* name, std::vector<std::string>* log, unsigned colour)
        : RecordingControl(parent, name, log), _colour(colour) {}
    // Fills the clip rectangle and nothing else, so the pixels on the screen show exactly which
    // area the window handed to this control.
    void paint(ZDrawContext& dc) override {
        const ZRect r = dc.clip;
        if (r.isEmpty())
            return;
        CPRect area;
        area.left = r.left;
        area.top = r.top;
        // The right and bottom of a ZRect are the last pixels inside, while the CPRect given to
        // fillRect ends one past them. The button at x 8 with width 20 thus has right 27 and is
        // filled up to 28, exclusive.
        area.right = r.right + 1;
        area.bottom = r.bottom + 1;
        dc.target->fillRect(area, _colour);
    }

private:
    unsigned _colour;
};

// Reads one pixel over the given connection, as red, green and blue in the low 24 bits. A failed
// read answers 0xFFFFFFFF, which no masked pixel can equal, so it never matches an expected
// colour.
unsigned pixelAt(Display* d, Window w, int x, int y) {
    XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFu;
    const unsigned p = static_cast<unsigned>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    // Frees the image with its data, so the pixel is taken out first.
    XDestroyImage(image);
    return p;
}

TEST(ZWindowX11, AChildOfAForeignWindowPaintsItsTreeAndTakesInput) {
    if (!cposProgramOnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start";
    Display* foreign = XOpenDisplay(server.display().c_str());
    ASSERT_NE(foreign, nullptr);
    cposSetBackendPreference("x11");
    Window parent = createForeignParent(foreign, 400, 300);
    {
        std::vector<std::string> log;
        auto host = std::make_unique<CPWidget>();
        host->attach(parent, false);
        auto* win = new ZWindow(nullptr, "editor", true);
        win->create(host.get(), true);
        win->setSize(ZSize(64, 48));
        win->setPosition(ZPoint(10, 20));
        auto* button = new SolidControl(win, "button", &log, 0xFFFF8000u);
        button->setPosition(ZPoint(8, 6));
        button->setSize(ZSize(20, 10));
        win->show();
        ASSERT_NE(win->osWindow(), 0u);
        // Window ids hold for the whole server, so the foreign connection can read our window.
        // Polling is needed because the painting happens while events are pumped.
        ASSERT_TRUE(pumpUntil([&] { return pixelAt(foreign, win->osWindow(), 10, 8) == 0xFF8000u; }))
            << "the exposure paints the tree";
        Window root = 0, parentOfEditor = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // XQueryTree also allocates a list of children, which the caller must free; the list is
        // null when there are none.
        ASSERT_TRUE(XQueryTree(foreign, win->osWindow(), &root, &parentOfEditor, &children, &count));
        if (children)
            XFree(children);
        EXPECT_EQ(parentOfEditor, parent);
        EXPECT_EQ(pixelAt(foreign, win->osWindow(), 2, 2), 0xd0d0d0u);
        // The button's last pixel: 8 + 20 - 1 = 27 across and 6 + 10 - 1 = 15 down. One further
        // each way, at (28, 16), the window's background shows again.
        EXPECT_EQ(pixelAt(foreign, win->osWindow(), 27, 15), 0xFF8000u);
        EXPECT_EQ(pixelAt(foreign, win->osWindow(), 28, 16), 0xd0d0d0u);

        // A click inside the foreign window at the button: window (10, 20) + button (8, 6) + (2, 3).
        if (cposProgramOnPath("xdotool")) {
            CPOSProcessResult r = cposRunProgram({"xdotool", "mousemove", "20", "29", "click", "1"}, nullptr);
            ASSERT_EQ(r.exitCode, 0);
            ASSERT_TRUE(pumpUntil([&] { return log.size() >= 5; }));
            // Each pointer entry gives the position in the window, 20 - 10 = 10 and 29 - 20 = 9,
            // then in the button, (2, 3). The last number is 1 for the press and 0 for the others.
            // Comparing the whole log fixes the order too: enter, focus, press, release.
            EXPECT_EQ(log, (std::vector<std::string>{"button enter 10 9 2 3 0", "button gained -",
                                                     "button changed - button", "button down 10 9 2 3 1",
                                                     "button up 10 9 2 3 0"}));
        }
        // An invalidation repaints at the next pump.
        button->setVisibleAndInvalidate(false);
        // Hiding the button brings back the background where it was painted.
        ASSERT_TRUE(pumpUntil([&] { return pixelAt(foreign, win->osWindow(), 10, 8) == 0xd0d0d0u; }));
        win->clear();
        win->release();
        host.reset();
    }
    EXPECT_EQ(cposActiveBackend(), nullptr) << "the connection closes with our last window";
    cposSetBackendPreference(nullptr);
    XDestroyWindow(foreign, parent);
    XCloseDisplay(foreign);
}

} // namespace
