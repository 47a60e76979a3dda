// The headless backend's concerns, as its opener assembles them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/CPOSBackend.h"

// The headless backend's concerns (one file each) as its opener assembles them.
CPOSWindowBackend* cposHeadlessWindows();
CPOSEventSource* cposHeadlessEvents();
CPOSPaintBackend* cposHeadlessPaint();
CPOSCursorBackend* cposHeadlessCursorBackend();
CPOSClipboardBackend* cposHeadlessClipboard();
// The safe answers of a desktop without dialogs (also used while no backend is open).
CPDialogBackend* cposHeadlessDialogs();

// Frees every headless window (the backend closes).
void cposHeadlessReset();
// Blit target of the paint concern: the window's surface, null when the window is unknown.
struct CPHeadlessSurface {
    std::vector<std::uint32_t>* pixels;
    int width;
    int height;
};
bool cposHeadlessSurface(CPWindowHandle window, CPHeadlessSurface& out);
