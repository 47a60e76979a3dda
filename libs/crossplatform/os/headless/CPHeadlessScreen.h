// The headless backend's in-memory screen, for tests and tools.
#pragma once

#include <cstdint>
#include <vector>

#include "os/CPOSWindow.h"

// The in-memory screen of the headless backend, for tests and for tools that render windows
// without a display. Windows live in one screen coordinate space; a parent that is not one of
// its windows (a host's window) stands at (0, 0) and counts as shown.

struct CPHeadlessWindowInfo {
    CPWindowHandle parent = 0; // child windows
    CPWindowHandle owner = 0;  // popups
    bool child = false;
    bool visible = false;
    CPOSRect screen; // the rectangle in screen coordinates
};

// Queues an event for the next pump. Pointer events get their screen coordinates from the
// window's; while a press holds the capture, motion and releases go to the capturing window.
void cposHeadlessInject(const CPOSEvent& event);
// A window's pixels as last blitted (width x height of the window, 0 where nothing was drawn).
bool cposHeadlessPixels(CPWindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height);
bool cposHeadlessWindowInfo(CPWindowHandle window, CPHeadlessWindowInfo& info);
// The window with the focus (0 none), the capturing one, the cursor shown.
CPWindowHandle cposHeadlessFocus();
CPWindowHandle cposHeadlessCapture();
int cposHeadlessCursor();
// The number of headless windows in existence.
int cposHeadlessWindowCount();
