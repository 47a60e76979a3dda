#include <X11/cursorfont.h>

#include "os/x11/CPX11.h"

namespace {
// X font cursors standing in for the system cursors, by CPCursorType.
const unsigned kShapes[12] = {
    XC_left_ptr,       XC_watch,         XC_watch,           XC_crosshair,
    XC_X_cursor,       XC_question_arrow, XC_hand2,          XC_fleur,
    XC_sb_v_double_arrow, XC_bottom_left_corner, XC_bottom_right_corner, XC_sb_h_double_arrow,
};
Cursor cursors[12] = {};
int shown = 0;

// Each cursor is created once per connection.
Cursor cursorOf(CPX11Connection& c, int type) {
    if (cursors[type] == 0)
        cursors[type] = XCreateFontCursor(c.display, kShapes[type]);
    return cursors[type];
}

class X11Cursor : public CPOSCursorBackend {
public:
    void setCursor(int type) override {
        CPX11Connection* c = cposX11();
        if (!c || type < 0 || type >= 12)
            return;
        CPX11ErrorTrap trap;
        shown = type;
        Cursor cursor = cursorOf(*c, type);
        for (Window w : c->windows)
            XDefineCursor(c->display, w, cursor);
        // Shown now, not at the next request: the caller is about to block.
        XFlush(c->display);
    }
};
} // namespace

CPOSCursorBackend* cposX11CursorBackend() {
    static X11Cursor cursor;
    return &cursor;
}

void cposX11ApplyCursor(Window window) {
    CPX11Connection* c = cposX11();
    if (c && shown != 0)
        XDefineCursor(c->display, window, cursorOf(*c, shown));
}

void cposX11CursorClose() {
    CPX11Connection* c = cposX11();
    for (Cursor& cursor : cursors) {
        if (c && cursor != 0)
            XFreeCursor(c->display, cursor);
        cursor = 0;
    }
    shown = 0;
}
