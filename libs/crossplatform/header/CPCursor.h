// The mouse cursor shapes shown over our windows.
#pragma once

// The mouse cursor shapes.
enum CPCursorType {
    kCursorArrow = 0,
    kCursorWait = 1,
    kCursorAppStarting = 2,
    kCursorCross = 3,
    kCursorNo = 4,
    kCursorHelp = 5,
    kCursorHand = 6,
    kCursorSizeAll = 7,
    kCursorSizeNS = 8,
    kCursorSizeNESW = 9,
    kCursorSizeNWSE = 10,
    kCursorSizeWE = 11,
};

// Shows the cursor over our windows until the next pump, which restores the arrow; values
// outside 0 to 11 give the arrow. Nothing happens while no window system is open.
void setMouseCursor(int type);
// The shape last set (the arrow after a pump restored it).
int currentMouseCursor();
