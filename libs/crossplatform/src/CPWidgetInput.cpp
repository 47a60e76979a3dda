// Input translation: backend events become the widgets' mouse, wheel and key records with the
// rules of a Windows window procedure (double clicks, WM_KEYDOWN followed by WM_CHAR, keypad
// keys under NumLock).
#include <atomic>
#include <cstdlib>

#include "CPWidget.h"
#include "os/CPOSBackend.h"
#include "os/CPOSWidgetRegistry.h"

namespace {
constexpr int kModifierBits = kControl | kShift | kAlt | kNumLock;
constexpr std::uint32_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickHalfBox = 2; // a 4 x 4 box around the first press

struct LastPress {
    bool valid = false;
    bool wasDouble = false; // the press made a double click: the next one is a plain press
    int button = 0;
    std::uint32_t time = 0;
    int rootX = 0;
    int rootY = 0;
    CPWindowHandle window = 0;
};

LastPress lastPress;
// Read by other threads (the effect's idle may run elsewhere).
std::atomic<int> dispatchedState{0};
// X1 and X2 have no state bit in every backend's events: kept from their presses.
int extraButtons = 0;

int buttonBit(int button) {
    switch (button) {
    case kOSButtonLeft:
        return kButtonLeft;
    case kOSButtonRight:
        return kButtonRight;
    case kOSButtonMiddle:
        return kButtonMiddle;
    case kOSButtonX1:
        return kButtonX1;
    case kOSButtonX2:
        return kButtonX2;
    default:
        return 0;
    }
}

int modifierBitOfKey(int key) {
    switch (key) {
    case kKeyShift:
        return kShift;
    case kKeyControl:
        return kControl;
    case kKeyAlt:
        return kAlt;
    default:
        return 0;
    }
}

bool isWheel(int button) {
    return button >= kOSButtonWheelUp && button <= kOSButtonWheelRight;
}

// Whether this press completes a double click; records it as the last press.
bool pressIsDouble(const CPOSEvent& e) {
    const bool isDouble = lastPress.valid && !lastPress.wasDouble && lastPress.button == e.button &&
                          lastPress.window == e.window &&
                          static_cast<std::uint32_t>(e.time - lastPress.time) <= kDoubleClickMilliseconds &&
                          std::abs(e.rootX - lastPress.rootX) <= kDoubleClickHalfBox &&
                          std::abs(e.rootY - lastPress.rootY) <= kDoubleClickHalfBox;
    lastPress.valid = true;
    lastPress.wasDouble = isDouble;
    lastPress.button = e.button;
    lastPress.time = e.time;
    lastPress.rootX = e.rootX;
    lastPress.rootY = e.rootY;
    lastPress.window = e.window;
    return isDouble;
}

int keyCodeOf(const CPOSEvent& e, int modifiers) {
    if (e.keypad && (modifiers & kNumLock))
        return 0; // arrives as its character
    return e.key;
}

int characterOf(const CPOSEvent& e, int modifiers) {
    if (e.character == 0 || e.character > 0xFFFF)
        return 0;
    // Delete, F10 and Alt combinations (not AltGr, which is Control + Alt) type nothing.
    if (e.key == kKeyDelete || e.key == kKeyF10)
        return 0;
    if ((modifiers & kAlt) && !(modifiers & kControl))
        return 0;
    return translateCharacter(static_cast<int>(e.character));
}

CPMouseEvent mouseRecord(const CPOSEvent& e, int state) {
    CPMouseEvent m;
    m.buttons = state;
    m.x = e.x;
    m.y = e.y;
    return m;
}

CPOSWindowBackend* windows() {
    CPOSBackend* backend = cposActiveBackend();
    return backend ? backend->window : nullptr;
}

void press(CPWidget* widget, const CPOSEvent& e, int state) {
    if (e.button == kOSButtonWheelUp || e.button == kOSButtonWheelDown) {
        CPMouseEvent wheel;
        wheel.buttons = state;
        wheel.x = e.rootX;
        wheel.y = e.rootY;
        wheel.wheelSteps = e.button == kOSButtonWheelUp ? 1 : -1;
        widget->onMouseWheel(wheel);
        return;
    }
    if (isWheel(e.button))
        return;
    const bool isDouble = pressIsDouble(e);
    if (e.button != kOSButtonLeft && e.button != kOSButtonRight)
        return;
    const CPMouseEvent m = mouseRecord(e, state);
    widget->focusWindowIfNeeded();
    if (isDouble) {
        if (e.button == kOSButtonLeft)
            widget->onLButtonDblClk(m);
        else
            widget->onRButtonDblClk(m);
        return;
    }
    if (CPOSWindowBackend* w = windows())
        w->setCapture(e.window);
    if (e.button == kOSButtonLeft)
        widget->onLButtonDown(m);
    else
        widget->onRButtonDown(m);
}

void releaseButton(CPWidget* widget, const CPOSEvent& e, int state) {
    if (e.button != kOSButtonLeft && e.button != kOSButtonRight)
        return;
    const CPMouseEvent m = mouseRecord(e, state);
    if (e.button == kOSButtonLeft)
        widget->onLButtonUp(m);
    else
        widget->onRButtonUp(m);
    if (CPOSWindowBackend* w = windows())
        w->releaseCapture();
}

void key(CPWidget* widget, const CPOSEvent& e, int modifiers, bool down) {
    const int code = keyCodeOf(e, modifiers);
    if (code != 0) {
        CPKeyEvent k;
        k.modifiers = modifiers;
        k.key = (code << 16) | (code == kKeySpace ? 0x20 : 0);
        if (down)
            widget->onKeyDown(k);
        else
            widget->onKeyUp(k);
    }
    if (!down)
        return;
    const int c = characterOf(e, modifiers);
    if (c != 0) {
        CPKeyEvent k;
        k.modifiers = modifiers;
        k.key = c;
        widget->onKeyDown(k);
    }
}
} // namespace

int translateCharacter(int c) {
    switch (c) {
    case 8:
    case 9:
    case 13:
    case 32:
        return 0;
    default:
        return c;
    }
}

int cposDispatchedState() {
    return dispatchedState.load(std::memory_order_relaxed);
}

void cposResetDoubleClick() {
    lastPress = LastPress();
}

void cposDispatch(const CPOSEvent& e) {
    // The state after the event: a press adds its own button or modifier key, a release
    // takes it away (the backends report the state before the event).
    int state = e.state;
    if (e.type == CPOSEvent::kButtonPress || e.type == CPOSEvent::kButtonRelease) {
        const int bit = buttonBit(e.button);
        if (bit == kButtonX1 || bit == kButtonX2) {
            if (e.type == CPOSEvent::kButtonPress)
                extraButtons |= bit;
            else
                extraButtons &= ~bit;
        }
        state |= extraButtons;
        state = e.type == CPOSEvent::kButtonPress ? (state | bit) : (state & ~bit);
    } else if (e.type == CPOSEvent::kKeyPress || e.type == CPOSEvent::kKeyRelease) {
        const int bit = modifierBitOfKey(e.key);
        state |= extraButtons;
        state = e.type == CPOSEvent::kKeyPress ? (state | bit) : (state & ~bit);
    } else if (e.type == CPOSEvent::kMotion) {
        state |= extraButtons;
    }
    if (e.type != CPOSEvent::kExpose && e.type != CPOSEvent::kDestroyed && e.type != CPOSEvent::kFocusIn &&
        e.type != CPOSEvent::kFocusOut)
        dispatchedState.store(state, std::memory_order_relaxed);

    CPWidget* widget = CPOSWidget::findWidget(e.window);
    if (widget == nullptr || widget->window() == 0)
        return;
    if (e.type == CPOSEvent::kExpose) {
        cposAddDirty(widget, e.rect);
        return;
    }
    if (e.type == CPOSEvent::kDestroyed) {
        cposWindowDestroyed(widget);
        return;
    }
    // The handler may drop the last other reference: the widget lives until it returns.
    widget->addRef();
    switch (e.type) {
    case CPOSEvent::kFocusIn:
        widget->onSetFocus();
        break;
    case CPOSEvent::kFocusOut:
        widget->onKillFocus();
        break;
    case CPOSEvent::kButtonPress:
        press(widget, e, state);
        break;
    case CPOSEvent::kButtonRelease:
        releaseButton(widget, e, state);
        break;
    case CPOSEvent::kMotion:
        widget->onMouseMove(mouseRecord(e, state));
        break;
    case CPOSEvent::kKeyPress:
    case CPOSEvent::kKeyRelease:
        key(widget, e, state & kModifierBits, e.type == CPOSEvent::kKeyPress);
        break;
    default:
        break;
    }
    widget->release();
}

void getMouseAndModifierState(int& out) {
    CPOSBackend* backend = cposActiveBackend();
    if (!backend) {
        out = 0;
        return;
    }
    // Another thread may not touch the connection: it gets the state of the last event.
    out = backend->events->onPumpThread() ? backend->window->pointerState() : dispatchedState.load(std::memory_order_relaxed);
}

int getModifierState() {
    int state = 0;
    getMouseAndModifierState(state);
    return state & kModifierBits;
}
