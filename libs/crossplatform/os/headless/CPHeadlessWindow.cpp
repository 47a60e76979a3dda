// Headless windows and their input queue: an in-memory screen with the focus and capture rules
// of a desktop.
#include <algorithm>
#include <deque>
#include <map>
#include <thread>

#include "os/headless/CPHeadless.h"
#include "os/headless/CPHeadlessScreen.h"

namespace {
// pixels holds width x height values, row by row; createWindow and resize keep the three in step.
struct Window {
    CPWindowHandle parent = 0;
    CPWindowHandle owner = 0;
    bool child = false;
    bool visible = false;
    int x = 0; // relative to the parent for children, screen for popups
    int y = 0;
    int width = 10;
    int height = 10;
    std::vector<std::uint32_t> pixels;
};

// The state that the window, event and test functions share. Handle 0 means none, in focus and
// capture as well as in parent and owner.
struct Screen {
    std::map<CPWindowHandle, Window> windows;
    std::deque<CPOSEvent> queue;
    // Handles only count up, and cposHeadlessReset leaves this alone, so an old handle does not
    // come to mean a newer window.
    CPWindowHandle nextHandle = 0x1000;
    CPWindowHandle focus = 0;
    CPWindowHandle capture = 0;
};

Screen& screen() {
    static Screen s;
    return s;
}

// The pointer stays valid while other windows come and go, because map nodes do not move; it ends
// with the window's own removal.
Window* find(CPWindowHandle handle) {
    auto it = screen().windows.find(handle);
    return it == screen().windows.end() ? nullptr : &it->second;
}

// The screen origin of a window; a foreign parent stands at (0, 0).
void origin(CPWindowHandle handle, int& x, int& y) {
    x = 0;
    y = 0;
    // Adds offsets up the parent chain until a popup or a foreign window: a child at (5, 6) in a
    // popup at (100, 50) starts at (105, 56). The limit of 64 steps ends the walk even if parents
    // form a ring.
    for (int depth = 0; depth < 64; ++depth) {
        Window* w = find(handle);
        if (!w)
            return;
        x += w->x;
        y += w->y;
        if (!w->child)
            return;
        handle = w->parent;
    }
}

// A window is viewable when it and its ancestors up to the popup or foreign window are visible. A
// chain longer than 64 steps counts as not viewable.
bool viewable(CPWindowHandle handle) {
    for (int depth = 0; depth < 64; ++depth) {
        Window* w = find(handle);
        if (!w)
            return true; // a foreign window
        if (!w->visible)
            return false;
        if (!w->child)
            return true;
        handle = w->parent;
    }
    return false;
}

// Focus changes reach the widgets at once, as SetFocus sends its messages before it returns.
void sendFocus(CPOSEvent::Type type, CPWindowHandle window) {
    CPOSEvent e;
    e.type = type;
    e.window = window;
    cposDispatch(e);
}

// Queues an expose of the whole window instead of dispatching it, so the caller returns before any
// painting starts.
void exposeAll(CPWindowHandle handle) {
    Window* w = find(handle);
    if (!w)
        return;
    CPOSEvent e;
    e.type = CPOSEvent::kExpose;
    e.window = handle;
    e.rect.right = w->width;
    e.rect.bottom = w->height;
    screen().queue.push_back(e);
}

class HeadlessWindows : public CPOSWindowBackend {
public:
    CPWindowHandle createWindow(CPWindowHandle parent, bool child, CPWindowHandle owner) override {
        // Only a zero parent is refused; an unknown handle is accepted as a foreign window.
        if (child && parent == 0)
            return 0;
        CPWindowHandle handle = screen().nextHandle++;
        Window& w = screen().windows[handle];
        w.child = child;
        w.parent = child ? parent : 0;
        w.owner = child ? 0 : owner;
        w.pixels.assign(static_cast<std::size_t>(w.width) * w.height, 0);
        return handle;
    }
    void destroyWindow(CPWindowHandle window) override {
        // Children go with their parent.
        std::vector<CPWindowHandle> children;
        // The children are collected first because the recursive calls erase entries from the map
        // this loop walks over. Popups owned by the window are not included.
        for (auto& entry : screen().windows)
            if (entry.second.child && entry.second.parent == window)
                children.push_back(entry.first);
        for (CPWindowHandle c : children)
            destroyWindow(c);
        screen().windows.erase(window);
        // Focus and capture must not keep naming an erased window. No kFocusOut is sent here.
        if (screen().focus == window)
            screen().focus = 0;
        if (screen().capture == window)
            screen().capture = 0;
    }
    void showWindow(CPWindowHandle window, int x, int y, int width, int height) override {
        Window* w = find(window);
        if (!w)
            return;
        w->x = x;
        w->y = y;
        // A changed size clears the pixels, and the expose below covers the full window even when
        // the size stayed the same.
        resize(*w, width, height);
        w->visible = true;
        exposeAll(window);
    }
    void hideWindow(CPWindowHandle window) override {
        if (Window* w = find(window))
            w->visible = false;
    }
    void moveWindow(CPWindowHandle window, int x, int y) override {
        if (Window* w = find(window)) {
            w->x = x;
            w->y = y;
        }
    }
    void resizeWindow(CPWindowHandle window, int width, int height) override {
        if (Window* w = find(window)) {
            resize(*w, width, height);
            // A hidden window needs no expose now, since showWindow queues one.
            if (w->visible)
                exposeAll(window);
        }
    }
    void reparentWindow(CPWindowHandle window, CPWindowHandle parent, int x, int y) override {
        // A popup becomes a child here, so x and y change from screen to parent coordinates.
        // Visibility and pixels stay as they are.
        if (Window* w = find(window)) {
            w->child = true;
            w->parent = parent;
            w->owner = 0;
            w->x = x;
            w->y = y;
        }
    }
    bool screenRect(CPWindowHandle window, CPOSRect& out) override {
        Window* w = find(window);
        if (!w)
            return false;
        origin(window, out.left, out.top);
        out.right = out.left + w->width;
        out.bottom = out.top + w->height;
        return true;
    }
    void setFocus(CPWindowHandle window) override {
        if (!find(window) || !viewable(window) || screen().focus == window)
            return;
        const CPWindowHandle previous = screen().focus;
        // The new focus is stored before either event goes out, so handlers that call hasFocus
        // already see the final state. The old window hears of its loss first.
        screen().focus = window;
        if (previous != 0)
            sendFocus(CPOSEvent::kFocusOut, previous);
        sendFocus(CPOSEvent::kFocusIn, window);
    }
    bool hasFocus(CPWindowHandle window) override { return window != 0 && screen().focus == window; }
    void setCapture(CPWindowHandle window) override { screen().capture = window; }
    void releaseCapture() override { screen().capture = 0; }
    int pointerState() override { return cposDispatchedState(); }

private:
    static void resize(Window& w, int width, int height) {
        // Sizes below 1 become 1, so a surface is never empty. An unchanged size returns early and
        // keeps the picture; any other size resets all pixels to 0.
        width = std::max(width, 1);
        height = std::max(height, 1);
        if (width == w.width && height == w.height)
            return;
        w.width = width;
        w.height = height;
        w.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    }
};

// While a press holds the capture, motion and releases go to the capturing window.
void captureRoute(CPOSEvent& e) {
    // Works on the screen coordinates that cposHeadlessInject filled in: a motion at (130, 70)
    // with the capturing window at (100, 50) arrives there as (30, 20). Presses are not
    // redirected.
    const CPWindowHandle capture = screen().capture;
    if (capture == 0 || capture == e.window || !find(capture) ||
        (e.type != CPOSEvent::kMotion && e.type != CPOSEvent::kButtonRelease))
        return;
    int ox = 0;
    int oy = 0;
    origin(capture, ox, oy);
    e.window = capture;
    e.x = e.rootX - ox;
    e.y = e.rootY - oy;
}

class HeadlessEvents : public CPOSEventSource {
public:
    bool onPumpThread() const override { return true; }
    bool nextEvent(CPOSEvent& event) override {
        if (screen().queue.empty())
            return false;
        event = screen().queue.front();
        screen().queue.pop_front();
        // Routing happens on removal from the queue, so the capture in force at delivery counts,
        // not the one at injection.
        captureRoute(event);
        return true;
    }
    void flush() override {}
};
} // namespace

CPOSWindowBackend* cposHeadlessWindows() {
    static HeadlessWindows windows;
    return &windows;
}

CPOSEventSource* cposHeadlessEvents() {
    static HeadlessEvents events;
    return &events;
}

void cposHeadlessReset() {
    Screen& s = screen();
    s.windows.clear();
    s.queue.clear();
    s.focus = 0;
    s.capture = 0;
}

// Lends the window's pixels without copying. The pointer and sizes hold only until the window is
// resized or destroyed.
bool cposHeadlessSurface(CPWindowHandle window, CPHeadlessSurface& out) {
    Window* w = find(window);
    if (!w)
        return false;
    out.pixels = &w->pixels;
    out.width = w->width;
    out.height = w->height;
    return true;
}

void cposHeadlessInject(const CPOSEvent& event) {
    CPOSEvent e = event;
    // Screen coordinates are worked out at injection, from the window's position at that moment,
    // and replace whatever the caller put in rootX and rootY. Other event types are queued
    // unchanged.
    const bool pointer =
        e.type == CPOSEvent::kButtonPress || e.type == CPOSEvent::kButtonRelease || e.type == CPOSEvent::kMotion;
    if (pointer) {
        int ox = 0;
        int oy = 0;
        origin(e.window, ox, oy);
        e.rootX = ox + e.x;
        e.rootY = oy + e.y;
    }
    screen().queue.push_back(e);
}

// Hands out a copy that later blits do not change; for an unknown window the outputs stay
// untouched.
bool cposHeadlessPixels(CPWindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Window* w = find(window);
    if (!w)
        return false;
    pixels = w->pixels;
    width = w->width;
    height = w->height;
    return true;
}

bool cposHeadlessWindowInfo(CPWindowHandle window, CPHeadlessWindowInfo& info) {
    Window* w = find(window);
    if (!w)
        return false;
    info.parent = w->parent;
    info.owner = w->owner;
    info.child = w->child;
    info.visible = w->visible;
    cposHeadlessWindows()->screenRect(window, info.screen);
    return true;
}

CPWindowHandle cposHeadlessFocus() {
    return screen().focus;
}

CPWindowHandle cposHeadlessCapture() {
    return screen().capture;
}

int cposHeadlessWindowCount() {
    return static_cast<int>(screen().windows.size());
}
