// The X11 backend's connection, error trap and concerns.
#pragma once

// The X11 backend's shared state: one process-wide connection, opened at the first window and
// used only on the thread that opened it.
#include <X11/Xlib.h>

#include <set>
#include <string>
#include <thread>

#include "os/CPOSBackend.h"

struct CPX11Connection {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    // Our own 24-bit TrueColor visual and its colormap: a host's 32-bit ARGB or 16-bit
    // visual would make the child window fail (BadMatch) or show through.
    Visual* visual = nullptr;
    int depth = 24;
    Colormap colormap = 0;
    std::thread::id thread;
    unsigned numLockMask = 0;
    unsigned altMask = 0;
    // The windows we made; events for any other window are not ours.
    std::set<Window> windows;
    Time lastTime = CurrentTime; // of the last input event
    // The window whose focus the widgets were told of (0 none): focus set by us is reported at
    // once, as SetFocus does, and the server's later report of it is not repeated.
    Window reportedFocus = 0;
};

// The open connection, null when closed.
CPX11Connection* cposX11();
bool cposX11Open();
void cposX11Close();
Atom cposX11Atom(const char* name);

// Traps X errors of our connection while it lives (a window the host destroyed must not end the
// host); errors of other connections go to the handler that was installed before. The
// destructor waits for the server (XSync) so that every error of the calls inside is seen here.
class CPX11ErrorTrap {
public:
    CPX11ErrorTrap();
    ~CPX11ErrorTrap();
    CPX11ErrorTrap(const CPX11ErrorTrap&) = delete;
    CPX11ErrorTrap& operator=(const CPX11ErrorTrap&) = delete;
    // Syncs and tells whether an error of ours arrived since the construction.
    bool failed();

private:
    unsigned long _start;
};

// CPModifier bits of an X state word (buttons 1-3, Shift, Control, Alt, NumLock).
int cposX11State(unsigned state);
// The top-level ancestor (a child of the root) of a window, the window itself when none.
Window cposX11TopLevel(Window window);

// The concerns, one file each.
CPOSWindowBackend* cposX11Windows();
CPOSEventSource* cposX11Events();
CPOSPaintBackend* cposX11Paint();
CPOSCursorBackend* cposX11CursorBackend();
CPOSClipboardBackend* cposX11Clipboard();
CPDialogBackend* cposX11Dialogs();

// Selection traffic, answered inside the event source: true when the event was one.
bool cposX11ClipboardEvent(XEvent& event);
// Connection shutdown of the concerns that hold server resources.
void cposX11ClipboardClose();
void cposX11PaintClose();
void cposX11CursorClose();
// The cursor is defined on each new window.
void cposX11ApplyCursor(Window window);
