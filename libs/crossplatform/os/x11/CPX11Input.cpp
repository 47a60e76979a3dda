// X events of our windows in neutral form: pointer, keys (a KeySym table to key codes, the
// typed character from XLookupString), focus, exposure and destruction.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "os/x11/CPX11.h"

namespace {
// One row of the KeySym table below; translateKey scans it in order and takes the first match.
struct KeyEntry {
    KeySym sym;
    int code;
    bool keypad;   // gives its code only while NumLock is off
    bool addShift; // ISO_Left_Tab is Shift+Tab
};

// Keypad keys with NumLock on are the digits and operators (keypad = true); with NumLock off
// X reports the navigation KeySyms, which are plain keys here.
const KeyEntry kKeys[] = {
    {XK_BackSpace, kKeyBack, false, false},
    {XK_Tab, kKeyTab, false, false},
    {XK_ISO_Left_Tab, kKeyTab, false, true},
    {XK_Return, kKeyReturn, false, false},
    {XK_KP_Enter, kKeyReturn, false, false},
    {XK_Escape, kKeyEscape, false, false},
    {XK_Shift_L, kKeyShift, false, false},
    {XK_Shift_R, kKeyShift, false, false},
    {XK_Control_L, kKeyControl, false, false},
    {XK_Control_R, kKeyControl, false, false},
    {XK_Alt_L, kKeyAlt, false, false},
    {XK_Alt_R, kKeyAlt, false, false},
    {XK_Meta_L, kKeyAlt, false, false},
    {XK_Meta_R, kKeyAlt, false, false},
    {XK_Pause, kKeyPause, false, false},
    {XK_Caps_Lock, kKeyCapsLock, false, false},
    {XK_space, kKeySpace, false, false},
    {XK_Prior, kKeyPageUp, false, false},
    {XK_Next, kKeyPageDown, false, false},
    {XK_End, kKeyEnd, false, false},
    {XK_Home, kKeyHome, false, false},
    {XK_Left, kKeyLeft, false, false},
    {XK_Up, kKeyUp, false, false},
    {XK_Right, kKeyRight, false, false},
    {XK_Down, kKeyDown, false, false},
    {XK_Select, kKeySelect, false, false},
    {XK_Print, kKeySnapshot, false, false},
    {XK_Execute, kKeyExecute, false, false},
    {XK_Insert, kKeyInsert, false, false},
    {XK_Delete, kKeyDelete, false, false},
    {XK_Help, kKeyHelp, false, false},
    {XK_KP_Prior, kKeyPageUp, false, false},
    {XK_KP_Next, kKeyPageDown, false, false},
    {XK_KP_End, kKeyEnd, false, false},
    {XK_KP_Home, kKeyHome, false, false},
    {XK_KP_Left, kKeyLeft, false, false},
    {XK_KP_Up, kKeyUp, false, false},
    {XK_KP_Right, kKeyRight, false, false},
    {XK_KP_Down, kKeyDown, false, false},
    {XK_KP_Begin, kKeyPadCentre, false, false},
    {XK_KP_Insert, kKeyInsert, false, false},
    {XK_KP_Delete, kKeyDelete, false, false},
    {XK_KP_0, kKeyInsert, true, false},
    {XK_KP_1, kKeyEnd, true, false},
    {XK_KP_2, kKeyDown, true, false},
    {XK_KP_3, kKeyPageDown, true, false},
    {XK_KP_4, kKeyLeft, true, false},
    {XK_KP_5, kKeyPadCentre, true, false},
    {XK_KP_6, kKeyRight, true, false},
    {XK_KP_7, kKeyHome, true, false},
    {XK_KP_8, kKeyUp, true, false},
    {XK_KP_9, kKeyPageUp, true, false},
    {XK_KP_Multiply, kKeyMultiply, true, false},
    {XK_KP_Add, kKeyAdd, true, false},
    {XK_KP_Separator, kKeyDelete, true, false},
    {XK_KP_Subtract, kKeySubtract, true, false},
    {XK_KP_Decimal, kKeyDecimal, true, false},
    {XK_KP_Divide, kKeyDivide, true, false},
};

void translateKey(XKeyEvent& xkey, CPOSEvent& e) {
    char text[16];
    KeySym sym = NoSymbol;
    const int count = XLookupString(&xkey, text, sizeof text, &sym, nullptr);
    // The function KeySyms are consecutive, so F5 lies 4 past XK_F1 and gives kKeyF1 + 4.
    if (sym >= XK_F1 && sym <= XK_F24) {
        e.key = kKeyF1 + static_cast<int>(sym - XK_F1);
    } else {
        for (const KeyEntry& k : kKeys) {
            if (k.sym == sym) {
                e.key = k.code;
                e.keypad = k.keypad;
                if (k.addShift)
                    e.state |= kShift;
                break;
            }
        }
    }
    // XLookupString gives Latin-1; KeySyms beyond it that carry a Unicode value give that.
    if (count == 1)
        e.character = static_cast<unsigned char>(text[0]);
    else if (count == 0 && sym >= 0x1000100 && sym <= 0x110FFFF)
        e.character = static_cast<std::uint32_t>(sym - 0x1000000);
}

// Whether a key release is the first half of an auto-repeat (a press of the same key at the
// same time follows): a held key then gives repeated presses, as on Windows.
bool isAutoRepeat(Display* display, const XKeyEvent& release) {
    // XPeekEvent blocks on an empty queue, so this check must come first; it also reads what has
    // already arrived. Only the very next event is compared: if another one comes between release
    // and press, the release is reported.
    if (XEventsQueued(display, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.window == release.window && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
}

// Turns one X event into a neutral one; false means that the event is consumed and there is
// nothing to report. Selection traffic goes first, because the clipboard's window is not in
// c.windows and the membership test below would drop its events.
bool translate(CPX11Connection& c, XEvent& x, CPOSEvent& e) {
    if (cposX11ClipboardEvent(x))
        return false;
    const Window window = x.xany.window;
    if (x.type == DestroyNotify) {
        // The window that died is read from xdestroywindow.window, since xany.window names the one
        // the event was delivered to, which may be its parent. Erasing the id both tells whether
        // it was ours and makes later events for it fail the membership test.
        const Window gone = x.xdestroywindow.window;
        if (!c.windows.erase(gone))
            return false;
        // A dead window must not stay recorded as the one holding the focus.
        if (c.reportedFocus == gone)
            c.reportedFocus = 0;
        e.type = CPOSEvent::kDestroyed;
        e.window = gone;
        return true;
    }
    if (!c.windows.count(window))
        return false;
    e.window = window;
    switch (x.type) {
    case ButtonPress:
    case ButtonRelease:
        e.type = x.type == ButtonPress ? CPOSEvent::kButtonPress : CPOSEvent::kButtonRelease;
        e.x = x.xbutton.x;
        e.y = x.xbutton.y;
        e.rootX = x.xbutton.x_root;
        e.rootY = x.xbutton.y_root;
        e.button = static_cast<int>(x.xbutton.button);
        e.state = cposX11State(x.xbutton.state);
        e.time = static_cast<std::uint32_t>(x.xbutton.time);
        // Kept for the clipboard, which passes it as the timestamp of its selection requests. It
        // is updated even when the button is outside the accepted range and the event is dropped
        // by the return below.
        c.lastTime = x.xbutton.time;
        return e.button >= kOSButtonLeft && e.button <= kOSButtonX2;
    case MotionNotify:
        // Motion is coalesced as a message queue does: only the latest position counts.
        if (XEventsQueued(c.display, QueuedAlready) > 0) {
            // Peeking leaves the newer motion in the queue for the next round. Queued motions at x
            // 10, 11 and 12 with the same state report only 12; a button press between them, or a
            // changed state, keeps the earlier position, so that no drag loses the point where it
            // began or ended.
            XEvent next;
            XPeekEvent(c.display, &next);
            if (next.type == MotionNotify && next.xmotion.window == window && next.xmotion.state == x.xmotion.state)
                return false;
        }
        e.type = CPOSEvent::kMotion;
        e.x = x.xmotion.x;
        e.y = x.xmotion.y;
        e.rootX = x.xmotion.x_root;
        e.rootY = x.xmotion.y_root;
        e.state = cposX11State(x.xmotion.state);
        e.time = static_cast<std::uint32_t>(x.xmotion.time);
        return true;
    case KeyPress:
    case KeyRelease:
        if (x.type == KeyRelease && isAutoRepeat(c.display, x.xkey))
            return false;
        e.type = x.type == KeyPress ? CPOSEvent::kKeyPress : CPOSEvent::kKeyRelease;
        // Set before translateKey, which may add Shift to it for ISO_Left_Tab.
        e.state = cposX11State(x.xkey.state);
        e.time = static_cast<std::uint32_t>(x.xkey.time);
        c.lastTime = x.xkey.time;
        translateKey(x.xkey, e);
        return true;
    case FocusIn:
    case FocusOut:
        // Grabs and pointer-root focus are not focus changes of the window.
        if (x.xfocus.mode == NotifyGrab || x.xfocus.mode == NotifyUngrab || x.xfocus.detail == NotifyPointer ||
            x.xfocus.detail == NotifyInferior)
            return false;
        // A change that the widgets were already told of is not reported again.
        if (x.type == FocusIn) {
            // When we moved the focus from A to B ourselves, reportedFocus is already B: the
            // server's late FocusOut of A fails the test in the other branch and its FocusIn of B
            // fails this one, so neither is told twice.
            if (c.reportedFocus == window)
                return false;
            c.reportedFocus = window;
        } else {
            if (c.reportedFocus != window)
                return false;
            c.reportedFocus = 0;
        }
        e.type = x.type == FocusIn ? CPOSEvent::kFocusIn : CPOSEvent::kFocusOut;
        return true;
    case Expose:
        e.type = CPOSEvent::kExpose;
        e.rect.left = x.xexpose.x;
        e.rect.top = x.xexpose.y;
        // Right and bottom are exclusive: x 10 with width 5 gives left 10 and right 15. Each
        // Expose is passed on by itself, without merging those that follow.
        e.rect.right = x.xexpose.x + x.xexpose.width;
        e.rect.bottom = x.xexpose.y + x.xexpose.height;
        return true;
    default:
        return false;
    }
}

// The pump's view of the X queue: nextEvent takes events until translate accepts one, and gives
// false once nothing is left.
class X11Events : public CPOSEventSource {
public:
    bool onPumpThread() const override {
        CPX11Connection* c = cposX11();
        // Without a connection no thread is the pump thread; otherwise it is the one that opened
        // the connection.
        return c && c->thread == std::this_thread::get_id();
    }
    bool nextEvent(CPOSEvent& event) override {
        CPX11Connection* c = cposX11();
        if (!c)
            return false;
        // Covers translation too, as answering a selection request writes to another program's
        // window, which may be gone. Its destructor syncs, so each call with a connection makes at
        // least one round trip to the server.
        CPX11ErrorTrap trap;
        // XPending flushes our buffered requests and does not wait, so XNextEvent below is called
        // only when it cannot block.
        while (XPending(c->display) > 0) {
            XEvent x;
            XNextEvent(c->display, &x);
            // Reset each round: translate may fill some fields and then reject the event, and
            // these must not leak into the next one.
            event = CPOSEvent();
            if (translate(*c, x, event))
                return true;
        }
        return false;
    }
    void flush() override {
        if (CPX11Connection* c = cposX11()) {
            // Because the trap syncs when it ends, the server has processed the flushed requests
            // by the time this returns, and their errors are caught here.
            CPX11ErrorTrap trap;
            XFlush(c->display);
        }
    }
};
} // namespace

CPOSEventSource* cposX11Events() {
    static X11Events events;
    return &events;
}
