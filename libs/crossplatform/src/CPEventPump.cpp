#include "CPEventPump.h"

#include <vector>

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

std::vector<CPOSEvent> drain(CPOSBackend* backend) {
    std::vector<CPOSEvent> batch;
    CPOSEvent e;
    while (batch.size() < kMaxEventsPerPump && backend->events->nextEvent(e))
        batch.push_back(e);
    return batch;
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
    std::vector<CPOSEvent> batch = drain(backend);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const CPOSEvent& e = batch[i];
        // Motion is coalesced as a message queue does: only the latest position counts.
        if (e.type == CPOSEvent::kMotion && i + 1 < batch.size() && batch[i + 1].type == CPOSEvent::kMotion &&
            batch[i + 1].window == e.window && batch[i + 1].state == e.state)
            continue;
        cposDispatch(e);
    }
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
    for (const CPOSEvent& e : drain(backend))
        if (e.type == CPOSEvent::kExpose || e.type == CPOSEvent::kDestroyed)
            cposDispatch(e);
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
