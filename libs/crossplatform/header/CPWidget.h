// Widgets: the OS window with its virtual input and paint handlers, the input records, paint contexts.
#pragma once

#include <cstdint>

class CPBitmap;
class CPWidget;

// A native window handle (an X11 window id, an HWND): opaque to everything above the OS layer.
typedef std::uintptr_t CPWindowHandle;

// Mouse-button and modifier bits shared by mouse and key events.
enum CPModifier {
    kButtonLeft = 1,
    kButtonRight = 2,
    kButtonMiddle = 4,
    kButtonX1 = 8,
    kButtonX2 = 16,
    kControl = 32,
    kShift = 64,
    kAlt = 256,
    kNumLock = 512,
};

// Key codes carried in the high 16 bits of CPKeyEvent::key. 0 means no key of the table.
enum CPKeyCode {
    kKeyNone = 0,
    kKeyBack = 1,
    kKeyTab = 2,
    kKeyReturn = 3,
    kKeyEscape = 4,
    kKeyShift = 5,
    kKeyControl = 6,
    kKeyAlt = 8,
    kKeyPause = 9,
    kKeyCapsLock = 10,
    kKeySpace = 11,
    kKeyPageUp = 12,
    kKeyPageDown = 13,
    kKeyEnd = 14,
    kKeyHome = 15,
    kKeyLeft = 16,
    kKeyUp = 17,
    kKeyRight = 18,
    kKeyDown = 19,
    kKeySelect = 20,
    kKeyPrint = 21,
    kKeyExecute = 22,
    kKeySnapshot = 23,
    kKeyInsert = 24,
    kKeyDelete = 25,
    kKeyHelp = 26,
    kKeyPadCentre = 32,
    kKeyMultiply = 37,
    kKeyAdd = 38,
    kKeySubtract = 40,
    kKeyDecimal = 41,
    kKeyDivide = 42,
    kKeyF1 = 43, // F1 to F24 are 43 to 66
    kKeyF10 = 52,
    kKeyF24 = 66,
};

// A mouse or wheel input record. x, y are window coordinates, except for the wheel, whose record
// carries screen coordinates. buttons holds the CPModifier bits as they are after the event (a
// press includes its own button, a release no longer does).
struct CPMouseEvent {
    int buttons = 0;
    int x = 0;
    int y = 0;
    int wheelSteps = 0; // wheel records only: +1 per step away from the user, -1 toward
};

// A key input record: key = (CPKeyCode << 16) | character; one of the two is 0 except for the
// space key (0x000B0020). The character is a Unicode code point of the Basic Multilingual Plane
// (text is kept as UTF-8 above this layer). A key that types a character delivers the key-code
// record first and then the character record, as two onKeyDown calls.
struct CPKeyEvent {
    int modifiers = 0; // CPModifier bits, including a modifier key's own bit on its press
    int key = 0;

    int keyCode() const { return (key >> 16) & 0xFFFF; }
    int character() const { return key & 0xFFFF; }
};

// The OS side of a widget: its native window and whether the widget destroys it.
class CPOSWidget {
public:
    // Window styles for createWindow.
    enum Style : unsigned { kStyleChild = 0x40000000u, kStylePopup = 0x80000000u };

    CPOSWidget() = default;
    CPOSWidget(const CPOSWidget&) = delete;
    CPOSWidget& operator=(const CPOSWidget&) = delete;
    virtual ~CPOSWidget();

    // Nothing when a window exists; otherwise creates a hidden 10 x 10 window at (0, 0) under
    // parent (0: a top-level window) and enters it in the window map. The window system is
    // opened here when it is not yet (the first editor open); without a usable parent the window
    // stays 0 and every window operation does nothing.
    void createWindow(CPWindowHandle parent, unsigned style, const char* className);
    // Removes the window from the map and destroys it when owned; window 0, ownsWindow false.
    // When none of our windows remain, the window-system connection is closed.
    void destroyWindow();

    CPWindowHandle window() const { return _window; }
    bool ownsWindow() const { return _ownsWindow; }

    // The widget whose window is the native one given, null when none.
    static CPWidget* findWidget(CPWindowHandle window);
    // The first widget created or attached while none was recorded (the owner of dialogs).
    static CPWidget* firstWidget();

protected:
    CPWindowHandle _window = 0;
    bool _ownsWindow = false;

    friend class CPWidget;
    friend struct CPWidgetAccess;
};

class CPPaintContext;

// The base library's window. Input from the window system is translated into the virtual
// handlers below (see CPEventPump.h for when that happens). The constructors make no
// window-system call: the window appears at create, attach or the first show.
class CPWidget : public CPOSWidget {
public:
    // Records parent and child for the window that create (or the first show) makes.
    CPWidget(CPWidget* parent, bool child);
    // A top-level popup that does not become the first widget.
    CPWidget();
    ~CPWidget() override;

    // Reference count: 1 at construction; the widget deletes itself when it falls to 0. Input
    // dispatch holds one more reference while a handler runs.
    void addRef() { ++_refCount; }
    void release();
    int refCount() const { return _refCount; }

    // destroyWindow, records the first widget, then a child of parent's window (when parent and
    // child) or a popup owned by parent's window.
    void create(CPWidget* parent, bool child);
    // Adopts a window without creating anything and without receiving its input (the host's
    // window: a parent and an owner). Makes no window-system call.
    void attach(CPWindowHandle window, bool owns);

    virtual void show();
    virtual void hide();
    virtual void setPosition(const int xy[2]);
    virtual void setSize(const int wh[2]);
    // {left, top, right, bottom}, right and bottom exclusive: paints that area at once.
    virtual void redrawRect(const int rect[4]);
    // Marks the area to be painted at the end of the next pump.
    virtual void invalidateRect(const int rect[4]);
    virtual void setParent(CPWidget* parent);
    // A new top-level window owned by parent's window, with the old window's screen rectangle.
    virtual void recreate(CPWidget* parent);
    virtual void setFocus();

    virtual void onPaint(CPPaintContext& context);
    virtual void onKillFocus();
    virtual void onSetFocus();
    virtual int onLButtonDown(const CPMouseEvent& event);
    virtual int onLButtonDblClk(const CPMouseEvent& event);
    virtual int onLButtonUp(const CPMouseEvent& event);
    virtual int onRButtonDown(const CPMouseEvent& event);
    virtual int onRButtonDblClk(const CPMouseEvent& event);
    virtual int onRButtonUp(const CPMouseEvent& event);
    virtual int onMouseMove(const CPMouseEvent& event);
    virtual int onMouseWheel(const CPMouseEvent& event);
    virtual int onKeyDown(const CPKeyEvent& event);
    virtual int onKeyUp(const CPKeyEvent& event);

    int x() const { return _x; }
    int y() const { return _y; }
    int width() const { return _width; }
    int height() const { return _height; }

    // Focuses the window unless it has the focus already (viewable windows only).
    void focusWindowIfNeeded();

private:
    void createPending();
    void forgetWindow();
    // Where the window goes for the stored position (owners' origins added for a popup).
    void windowPosition(class CPOSWindowBackend& backend, int& x, int& y) const;

    int _refCount = 1;
    int _x = 0;
    int _y = 0;
    int _width = 0;
    int _height = 0;
    // What the deferred creation makes: a child of, or a popup owned by, _pendingParent.
    bool _pendingCreate = false;
    bool _pendingChild = false;
    bool _recordFirst = false;
    CPWidget* _pendingParent = nullptr;
    CPWidget* _owner = nullptr; // the owner of a popup (setPosition adds its origin)

    friend struct CPWidgetAccess;
};

// One paint of a widget: the dirty rectangle is what became invalid since the last paint (the
// whole widget when nothing is recorded); it is cleared by the construction.
class CPPaintContext {
public:
    explicit CPPaintContext(CPWidget* widget);
    ~CPPaintContext();
    CPPaintContext(const CPPaintContext&) = delete;
    CPPaintContext& operator=(const CPPaintContext&) = delete;

    // Copies a 32-bit 0xAARRGGBB top-down buffer of width x height pixels 1:1 to the window's
    // (0, 0), whatever the dirty rectangle.
    void blit(const void* pixels, int width, int height);
    void blit(const CPBitmap& bitmap);

    int dirtyLeft = 0;
    int dirtyTop = 0;
    int dirtyRight = 0; // exclusive
    int dirtyBottom = 0; // exclusive
    CPWidget* widget = nullptr;
};

// Polled state: kButtonLeft, kButtonMiddle, kButtonRight, kShift, kControl, kAlt when held now,
// kNumLock when on. 0 when no window system is open.
void getMouseAndModifierState(int& out);
// The modifier part of the polled state (kControl, kShift, kAlt, kNumLock).
int getModifierState();
// The character itself, except backspace (8), tab (9), carriage return (13) and space (32),
// which give 0 (they arrive as key codes).
int translateCharacter(int c);
