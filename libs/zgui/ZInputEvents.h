#pragma once

#include <cstdint>

class ZCtrlBase;
struct CPMouseEvent;
struct CPKeyEvent;

// The input records the window hands to controls. Points are in window coordinates (x, y) and in
// the receiving control's coordinates (localX, localY).
struct ZMouseEvent {
    int32_t buttons = 0; // button and modifier bits of the OS layer
    int x = 0;
    int y = 0;
    int localX = 0;
    int localY = 0;

    ZMouseEvent() = default;
    // From the OS record: the local point is the window point.
    ZMouseEvent(int32_t b, int px, int py) : buttons(b), x(px), y(py), localX(px), localY(py) {}
    explicit ZMouseEvent(const CPMouseEvent& os);
    // For a receiver: the local point in the receiver's coordinates.
    ZMouseEvent(int32_t b, int px, int py, const ZCtrlBase* receiver);
    ZMouseEvent(const CPMouseEvent& os, const ZCtrlBase* receiver);
    // For the parent of the receiver of e.
    ZMouseEvent(const ZMouseEvent& e, const ZCtrlBase* parent) : ZMouseEvent(e.buttons, e.x, e.y, parent) {}
    ZMouseEvent(const ZMouseEvent&) = default;
    ZMouseEvent& operator=(const ZMouseEvent&) = default;
};

struct ZWheelEvent {
    int32_t buttons = 0;
    int x = 0;
    int y = 0;
    int delta = 0; // wheel steps as the OS layer delivers them
    int localX = 0;
    int localY = 0;

    ZWheelEvent() = default;
    ZWheelEvent(int32_t b, int px, int py, int d) : buttons(b), x(px), y(py), delta(d), localX(px), localY(py) {}
    // From the OS record: its wheel steps are the delta.
    explicit ZWheelEvent(const CPMouseEvent& os);
    ZWheelEvent(int32_t b, int px, int py, int d, const ZCtrlBase* receiver);
    ZWheelEvent(const CPMouseEvent& os, const ZCtrlBase* receiver);
    ZWheelEvent(const ZWheelEvent& e, const ZCtrlBase* parent) : ZWheelEvent(e.buttons, e.x, e.y, e.delta, parent) {}
    ZWheelEvent(const ZWheelEvent&) = default;
    ZWheelEvent& operator=(const ZWheelEvent&) = default;
};

struct ZKeyEvent {
    int32_t modifiers = 0;
    int32_t key = 0; // key code in the high 16 bits, character in the low 16 bits

    ZKeyEvent() = default;
    ZKeyEvent(int32_t m, int32_t k) : modifiers(m), key(k) {}
    // Copied unchanged from the OS record.
    explicit ZKeyEvent(const CPKeyEvent& os);
};
