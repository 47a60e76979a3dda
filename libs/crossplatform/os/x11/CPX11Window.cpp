/*
 * Creates, places, focuses and destroys X11 windows over the one connection that cposX11()
 * returns. That connection holds the shared state: the set of windows made here and the last
 * window reported as focused. A window enters the set when createWindow succeeds and leaves it in
 * destroyWindow; calls that change a window do nothing for handles outside the set. Requests run
 * under a CPX11ErrorTrap, because a host can destroy a parent window at any time and Xlib's
 * default error handler ends the process.
 */
#include <X11/Xutil.h>

#include <algorithm>

#include "os/x11/CPX11.h"

namespace {
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

// Dereferences the connection unchecked, so callers must first pass ours(), which is false without
// one.
Display* display() {
    return cposX11()->display;
}

bool ours(CPWindowHandle window) {
    CPX11Connection* c = cposX11();
    return c && window != 0 && c->windows.count(static_cast<Window>(window)) != 0;
}

// X rejects a zero width or height, so 0 becomes 1 and 40000 becomes 32767.
unsigned side(int length) {
    return static_cast<unsigned>(std::clamp(length, 1, 32767));
}

class X11Windows : public CPOSWindowBackend {
public:
    // A child needs a parent, while a window without one goes under the root and may name an
    // owner. The result is unmapped and 10 by 10 until showWindow places it; 0 means failure.
    CPWindowHandle createWindow(CPWindowHandle parent, bool child, CPWindowHandle owner) override {
        CPX11Connection* c = cposX11();
        if (!c || (child && parent == 0))
            return 0;
        CPX11ErrorTrap trap;
        Window under = child ? static_cast<Window>(parent) : c->root;
        // The parent may be a host window that is already gone.
        XWindowAttributes parentAttributes;
        if (!XGetWindowAttributes(c->display, under, &parentAttributes))
            return 0;
        XSetWindowAttributes a;
        // Colormap and border pixel are set explicitly because their defaults come from the
        // parent, which fails with BadMatch when the visual or depth differs from the parent's.
        a.colormap = c->colormap;
        a.border_pixel = 0;
        a.background_pixmap = None; // never erased: the widget paints everything
        a.event_mask = kEventMask;
        // Override-redirect keeps the window manager from framing or moving a top-level window.
        a.override_redirect = child ? False : True;
        Window w = XCreateWindow(c->display, under, 0, 0, 10, 10, 0, c->depth, InputOutput, c->visual,
                                 CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWOverrideRedirect, &a);
        // Xlib picks the window id on the client side, so a nonzero id does not prove success; the
        // trap reports a refusal by the server.
        if (trap.failed() || w == 0)
            return 0;
        if (!child && owner != 0)
            XSetTransientForHint(c->display, w, cposX11TopLevel(static_cast<Window>(owner)));
        // Registered only after creation succeeded; from here on ours() accepts the handle.
        c->windows.insert(w);
        cposX11ApplyCursor(w);
        return w;
    }
    void destroyWindow(CPWindowHandle window) override {
        if (!ours(window))
            return;
        CPX11ErrorTrap trap;
        // A window the host destroyed with its parent is gone already: the error is trapped.
        XDestroyWindow(display(), static_cast<Window>(window));
        cposX11()->windows.erase(static_cast<Window>(window));
        // Without this, the next setFocus would dispatch a focus-out event to a destroyed window.
        if (cposX11()->reportedFocus == static_cast<Window>(window))
            cposX11()->reportedFocus = 0;
    }
    void showWindow(CPWindowHandle window, int x, int y, int width, int height) override {
        if (!ours(window))
            return;
        CPX11ErrorTrap trap;
        // Geometry goes first, so the window does not appear at its old place when it is mapped.
        XMoveResizeWindow(display(), static_cast<Window>(window), x, y, side(width), side(height));
        XMapWindow(display(), static_cast<Window>(window));
    }
    void hideWindow(CPWindowHandle window) override {
        if (!ours(window))
            return;
        CPX11ErrorTrap trap;
        XUnmapWindow(display(), static_cast<Window>(window));
    }
    void moveWindow(CPWindowHandle window, int x, int y) override {
        if (!ours(window))
            return;
        CPX11ErrorTrap trap;
        XMoveWindow(display(), static_cast<Window>(window), x, y);
    }
    void resizeWindow(CPWindowHandle window, int width, int height) override {
        if (!ours(window))
            return;
        CPX11ErrorTrap trap;
        XResizeWindow(display(), static_cast<Window>(window), side(width), side(height));
    }
    void reparentWindow(CPWindowHandle window, CPWindowHandle parent, int x, int y) override {
        if (!ours(window) || parent == 0)
            return;
        CPX11ErrorTrap trap;
        XSetWindowAttributes a;
        // A window created as top-level carries override-redirect; under a parent it gets the same
        // setting as a window created as a child.
        a.override_redirect = False;
        XChangeWindowAttributes(display(), static_cast<Window>(window), CWOverrideRedirect, &a);
        XReparentWindow(display(), static_cast<Window>(window), static_cast<Window>(parent), x, y);
    }
    // Takes foreign windows too, such as a host's. Use out only when the result is true, since it
    // is filled before the last error check.
    bool screenRect(CPWindowHandle window, CPOSRect& out) override {
        CPX11Connection* c = cposX11();
        if (!c || window == 0)
            return false;
        CPX11ErrorTrap trap;
        XWindowAttributes a;
        if (!XGetWindowAttributes(c->display, static_cast<Window>(window), &a))
            return false;
        int x = 0;
        int y = 0;
        Window childReturn = 0;
        // The attributes give a position relative to the parent, so the window's origin is
        // translated to root coordinates. With x = 100 and a width of 50, right becomes 150, one
        // past the last column.
        if (!XTranslateCoordinates(c->display, static_cast<Window>(window), c->root, 0, 0, &x, &y, &childReturn))
            return false;
        out.left = x;
        out.top = y;
        out.right = x + a.width;
        out.bottom = y + a.height;
        return !trap.failed();
    }
    void setFocus(CPWindowHandle window) override {
        if (!ours(window))
            return;
        CPX11ErrorTrap trap;
        // Focus on a window that is not viewable is a BadMatch.
        XWindowAttributes a;
        if (!XGetWindowAttributes(display(), static_cast<Window>(window), &a) || a.map_state != IsViewable)
            return;
        XSetInputFocus(display(), static_cast<Window>(window), RevertToParent, CurrentTime);
        CPX11Connection* c = cposX11();
        const Window previous = c->reportedFocus;
        if (previous == static_cast<Window>(window))
            return;
        // Stored before dispatching, so a handler that calls setFocus again compares against the
        // new window and does not repeat these events.
        c->reportedFocus = static_cast<Window>(window);
        CPOSEvent e;
        // The old window hears of its loss before the new one hears of its gain; with no previous
        // window only the focus-in is sent.
        if (previous != 0) {
            e.type = CPOSEvent::kFocusOut;
            e.window = previous;
            cposDispatch(e);
        }
        e.type = CPOSEvent::kFocusIn;
        e.window = window;
        cposDispatch(e);
    }
    // Asks the server rather than reportedFocus, so focus moved by another program counts as well.
    bool hasFocus(CPWindowHandle window) override {
        if (!ours(window))
            return false;
        CPX11ErrorTrap trap;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display(), &focus, &revert);
        return focus == static_cast<Window>(window);
    }
    // The press's implicit grab already sends motion and the release to the pressed window.
    void setCapture(CPWindowHandle) override {}
    void releaseCapture() override {}
    int pointerState() override {
        CPX11Connection* c = cposX11();
        if (!c)
            return 0;
        CPX11ErrorTrap trap;
        Window rootReturn = 0;
        Window childReturn = 0;
        int rx = 0;
        int ry = 0;
        int wx = 0;
        int wy = 0;
        unsigned mask = 0;
        // Only the button and modifier mask is used. The query fails when the pointer is on
        // another screen, which reads as nothing pressed.
        if (!XQueryPointer(c->display, c->root, &rootReturn, &childReturn, &rx, &ry, &wx, &wy, &mask))
            return 0;
        return cposX11State(mask);
    }
};
} // namespace

CPOSWindowBackend* cposX11Windows() {
    static X11Windows windows;
    return &windows;
}
