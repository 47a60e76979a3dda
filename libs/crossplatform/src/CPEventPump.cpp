#include "CPEventPump.h"

#include "CPCursor.h"
#include "CPTimer.h"
#include "os/CPOSBackend.h"
#include "os/CPOSWidgetRegistry.h"

namespace {
// Events taken in one pump at most, so that a flood cannot keep the host's thread.
constexpr std::size_t kMaxEventsPerPump = 4096;

bool usable(CPOSBackend* backend) {
    return backend != nullptr && backend->events->onPumpThread();
}

// Dispatches the queued events as they are taken: a handler's effect (capture, focus) applies
// to the events after it. filter chooses the events that are dispatched.
void dispatchQueued(CPOSBackend* backend, bool (*filter)(const CPOSEvent&)) {
    CPOSEvent e;
    for (std::size_t n = 0; n < kMaxEventsPerPump && cposActiveBackend() == backend && backend->events->nextEvent(e);
         ++n)
        if (filter(e))
            cposDispatch(e);
}

bool everything(const CPOSEvent&) {
    return true;
}

// A modal wait serves paints and destroyed windows; input is dropped.
bool noInput(const CPOSEvent& e) {
    return e.type == CPOSEvent::kExpose || e.type == CPOSEvent::kDestroyed;
}

void cursorRestore();
} // namespace

// Set while a pump dispatches: closing the backend waits for its end.
bool cposPumpRunning = false;
bool cposCloseDeferred = false;

void cpIdlePump() {
    CPOSBackend* backend = cposActiveBackend();
    if (!usable(backend) || cposPumpRunning)
        return;
    cposPumpRunning = true;
    cursorRestore();
    dispatchQueued(backend, everything);
    cposPaintPending();
    CPOSTimer::fireDueTimers();
    cposPumpRunning = false;
    if (cposCloseDeferred) {
        cposCloseDeferred = false;
        cposCloseBackend();
    } else if (cposActiveBackend() == backend) {
        backend->events->flush();
    }
}

void cposModalPump() {
    CPOSBackend* backend = cposActiveBackend();
    if (!usable(backend))
        return;
    const bool nested = cposPumpRunning;
    cposPumpRunning = true;
    dispatchQueued(backend, noInput);
    cposPaintPending();
    cposPumpRunning = nested;
    if (!nested && cposCloseDeferred) {
        cposCloseDeferred = false;
        cposCloseBackend();
    } else if (cposActiveBackend() == backend) {
        backend->events->flush();
    }
}

bool cpWindowsOpen() {
    return cposActiveBackend() != nullptr && cposOwnedWindowCount() > 0;
}

namespace {
void cursorRestore() {
    if (currentMouseCursor() != kCursorArrow)
        setMouseCursor(kCursorArrow);
}
} // namespace
