// The desktop backends: one implementation of every concern, chosen when the first window opens.
#pragma once

#include "CPDialogHook.h"
#include "os/CPOSClipboard.h"
#include "os/CPOSCursor.h"
#include "os/CPOSEventPump.h"
#include "os/CPOSPaint.h"
#include "os/CPOSWindow.h"

// One desktop backend: an implementation of each concern. Backends live in os/<name>/; the
// build lists the ones it compiles (os/<name>/backend.cmake) in order of preference, and the
// first one that opens is used until it is closed.
struct CPOSBackend {
    const char* name = "";
    CPOSWindowBackend* window = nullptr;
    CPOSPaintBackend* paint = nullptr;
    CPOSCursorBackend* cursor = nullptr;
    CPOSClipboardBackend* clipboard = nullptr;
    CPOSEventSource* events = nullptr;
    CPDialogBackend* dialogs = nullptr;
    // Ends the backend's connection (after its last window is gone).
    void (*close)() = nullptr;
};

// A backend's opener: null when it cannot be used here (no display opens).
typedef CPOSBackend* (*CPOSBackendOpener)();

// The open backend, null while none is.
CPOSBackend* cposActiveBackend();
// The open backend, opening the first that works when none is (the headless one always does).
CPOSBackend* cposOpenBackend();
// Closes the open backend (the pump defers this while it dispatches).
void cposCloseBackend();
// Restricts the choice to the backend of that name ("x11", "headless"); null or "" restores
// the automatic choice. Takes effect at the next open.
void cposSetBackendPreference(const char* name);
