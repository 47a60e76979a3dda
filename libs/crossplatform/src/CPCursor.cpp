/*
 * Passes the cursor type to the active backend and remembers it; with no backend, or off the pump
 * thread, a request changes neither.
 */
#include "CPCursor.h"

#include "os/CPOSBackend.h"

namespace {
int current = kCursorArrow;
} // namespace

void setMouseCursor(int type) {
    if (type < kCursorArrow || type > kCursorSizeWE)
        type = kCursorArrow;
    CPOSBackend* backend = cposActiveBackend();
    if (!backend || !backend->events->onPumpThread())
        return;
    current = type;
    backend->cursor->setCursor(type);
}

int currentMouseCursor() {
    return current;
}
