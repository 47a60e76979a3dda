/*
 * Owns the process's single X connection and the state hanging from it. cposX11Open fills a
 * CPX11Connection, cposX11 hands it out, and cposX11Close has the concerns give up their server
 * resources before the display goes. CPX11ErrorTrap swaps the process-wide X error handler while
 * at least one trap lives and counts this connection's errors in a shared counter. The remaining
 * helpers intern atoms, turn X state bits into modifiers with masks read at opening, and climb the
 * window tree.
 */
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "os/x11/CPX11.h"

namespace {
CPX11Connection* connection = nullptr;

// Saved by the outermost trap and put back when the last one ends; trapHandler passes it the
// errors of other displays.
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
int trapDepth = 0;
// Only ever grows: each trap compares it with its value at construction, so traps nest without a
// reset, and an error inside an inner trap also makes the outer one report failure.
unsigned long errorsSeen = 0;

int trapHandler(Display* display, XErrorEvent* error) {
    if (connection && display == connection->display) {
        ++errorsSeen;
        return 0;
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

// Which ModN bits carry NumLock and Alt on this server.
void readModifierMasks(CPX11Connection& c) {
    c.numLockMask = 0;
    c.altMask = 0;
    XModifierKeymap* map = XGetModifierMapping(c.display);
    if (map) {
        for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                // The map is one row of max_keypermod codes per modifier, 0 marking an unused
                // slot: with 4 per row, Mod2 (index 4) has entries 16 to 19 and the mask 1 << 4,
                // which is Mod2Mask.
                KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
                if (code == 0)
                    continue;
                KeySym sym = XkbKeycodeToKeysym(c.display, code, 0, 0);
                if (sym == XK_Num_Lock)
                    c.numLockMask |= 1u << mod;
                if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
                    c.altMask |= 1u << mod;
            }
        }
        XFreeModifiermap(map);
    }
    if (c.altMask == 0)
        c.altMask = Mod1Mask;
    if (c.numLockMask == 0)
        c.numLockMask = Mod2Mask;
}
} // namespace

CPX11ErrorTrap::CPX11ErrorTrap() {
    if (trapDepth++ == 0)
        previousHandler = XSetErrorHandler(trapHandler);
    _start = errorsSeen;
}

CPX11ErrorTrap::~CPX11ErrorTrap() {
    // Sync before the handler is restored: a late error would otherwise reach the previous
    // handler, and Xlib's default one ends the process.
    if (connection)
        XSync(connection->display, False);
    if (--trapDepth == 0)
        XSetErrorHandler(previousHandler);
}

bool CPX11ErrorTrap::failed() {
    if (connection)
        XSync(connection->display, False);
    return errorsSeen != _start;
}

CPX11Connection* cposX11() {
    return connection;
}

bool cposX11Open() {
    if (connection)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XVisualInfo info;
    const int screen = DefaultScreen(display);
    // Checked before the connection is stored, so a failed opening leaves it null and a later call
    // tries again.
    if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info)) {
        XCloseDisplay(display);
        return false;
    }
    connection = new CPX11Connection;
    CPX11Connection& c = *connection;
    c.display = display;
    c.screen = screen;
    c.root = RootWindow(display, screen);
    c.visual = info.visual;
    c.depth = info.depth;
    c.colormap = XCreateColormap(display, c.root, c.visual, AllocNone);
    c.thread = std::this_thread::get_id();
    readModifierMasks(c);
    return true;
}

void cposX11Close() {
    if (!connection)
        return;
    {
        // The trap needs its own block: its destructor syncs the display, which must still be open
        // then. The concerns' close functions also find the connection through cposX11(), so it is
        // cleared last.
        CPX11ErrorTrap trap;
        cposX11ClipboardClose();
        cposX11PaintClose();
        cposX11CursorClose();
        XFreeColormap(connection->display, connection->colormap);
    }
    XCloseDisplay(connection->display);
    delete connection;
    connection = nullptr;
}

Atom cposX11Atom(const char* name) {
    // Needs an open connection, as there is no null check here.
    return XInternAtom(connection->display, name, False);
}

int cposX11State(unsigned state) {
    int bits = 0;
    if (state & Button1Mask)
        bits |= kButtonLeft;
    if (state & Button2Mask)
        bits |= kButtonMiddle;
    if (state & Button3Mask)
        bits |= kButtonRight;
    if (state & ShiftMask)
        bits |= kShift;
    if (state & ControlMask)
        bits |= kControl;
    if (connection && (state & connection->altMask))
        bits |= kAlt;
    if (connection && (state & connection->numLockMask))
        bits |= kNumLock;
    return bits;
}

Window cposX11TopLevel(Window window) {
    if (!connection || window == 0)
        return window;
    CPX11ErrorTrap trap;
    Window current = window;
    // Climbs until the parent is the root, at most 64 levels; if a query fails, the last window
    // reached is the answer.
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection->display, current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == 0 || parent == root)
            break;
        current = parent;
    }
    return current;
}
