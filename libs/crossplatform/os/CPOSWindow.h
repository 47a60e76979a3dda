// Backend interface: native windows, their geometry, focus and the neutral event record.
#pragma once

#include <cstdint>

#include "CPWidget.h"

// What a window backend provides: native windows, their geometry and focus, and the polled
// pointer state. Input arrives as CPOSEvent records through CPOSEventSource (CPOSEventPump.h).

// Pointer buttons as a backend reports them.
enum CPOSButton {
    kOSButtonNone = 0,
    kOSButtonLeft = 1,
    kOSButtonMiddle = 2,
    kOSButtonRight = 3,
    kOSButtonWheelUp = 4,
    kOSButtonWheelDown = 5,
    kOSButtonWheelLeft = 6,
    kOSButtonWheelRight = 7,
    kOSButtonX1 = 8,
    kOSButtonX2 = 9,
};

struct CPOSRect {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0; // exclusive
};

// One input or window event, in platform-neutral form.
struct CPOSEvent {
    enum Type {
        kNone,
        kButtonPress,
        kButtonRelease,
        kMotion,
        kKeyPress,
        kKeyRelease,
        kFocusIn,
        kFocusOut,
        kExpose,    // rect became invalid
        kDestroyed, // the window is gone (its parent was destroyed)
    };
    Type type = kNone;
    CPWindowHandle window = 0;
    int x = 0; // window coordinates
    int y = 0;
    int rootX = 0; // screen coordinates
    int rootY = 0;
    int button = kOSButtonNone;
    // CPModifier bits as they were before the event (a press does not include its own button).
    int state = 0;
    std::uint32_t time = 0; // milliseconds, wrapping
    // Keys: the CPKeyCode the key gives (0 none); keypad = a keypad key that gives its code
    // only while NumLock is off; character = the Unicode character it types (0 none).
    int key = 0;
    bool keypad = false;
    std::uint32_t character = 0;
    CPOSRect rect; // kExpose
};

class CPOSWindowBackend {
public:
    virtual ~CPOSWindowBackend() = default;
    // A hidden 10 x 10 window at (0, 0): a child of parent, or a top-level popup owned by
    // owner (0: none). 0 when it cannot be made (the parent does not exist).
    virtual CPWindowHandle createWindow(CPWindowHandle parent, bool child, CPWindowHandle owner) = 0;
    virtual void destroyWindow(CPWindowHandle window) = 0;
    virtual void showWindow(CPWindowHandle window, int x, int y, int width, int height) = 0;
    virtual void hideWindow(CPWindowHandle window) = 0;
    virtual void moveWindow(CPWindowHandle window, int x, int y) = 0;
    virtual void resizeWindow(CPWindowHandle window, int width, int height) = 0;
    // Makes the window a child of parent at (x, y).
    virtual void reparentWindow(CPWindowHandle window, CPWindowHandle parent, int x, int y) = 0;
    // The window's rectangle in screen coordinates; false when the window is gone.
    virtual bool screenRect(CPWindowHandle window, CPOSRect& out) = 0;
    // Focus only goes to a viewable window.
    virtual void setFocus(CPWindowHandle window) = 0;
    virtual bool hasFocus(CPWindowHandle window) = 0;
    // Pointer input goes to this window until released (the press's implicit grab on X11).
    virtual void setCapture(CPWindowHandle window) = 0;
    virtual void releaseCapture() = 0;
    // Polled CPModifier bits of the pointer buttons and modifier keys.
    virtual int pointerState() = 0;
};
