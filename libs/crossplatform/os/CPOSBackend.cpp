/*
 * Holds the single active desktop backend, opened on demand and shared by later callers until it
 * is closed. Opening walks the compiled list in order, filtered by the preferred name, and keeps
 * the first opener that returns non-null. A changed preference leaves an already open backend in
 * place.
 */
#include "os/CPOSBackend.h"

#include <cstring>
#include <string>

#include "CPEventPump.h"
#include "os/CPOSBackendList.h"
#include "os/CPOSDialogs.h"
#include "os/CPOSWidgetRegistry.h"
#include "os/headless/CPHeadless.h"

extern bool cposPumpRunning;
extern bool cposCloseDeferred;

namespace {
CPOSBackend* active = nullptr;
std::string& preference() {
    static std::string name;
    return name;
}
} // namespace

CPOSBackend* cposActiveBackend() {
    return active;
}

CPOSBackend* cposOpenBackend() {
    if (active)
        return active;
    for (int i = 0; i < cposBackendCount; ++i) {
        // Names and openers are parallel arrays, so index i must mean the same backend in both.
        if (!preference().empty() && preference() != cposBackendNames[i])
            continue;
        if ((active = cposBackendOpeners[i]()) != nullptr)
            return active;
    }
    return nullptr;
}

void cposCloseBackend() {
    if (!active)
        return;
    // While the pump runs, only the request is recorded and the backend stays active.
    if (cposPumpRunning) {
        cposCloseDeferred = true;
        return;
    }
    CPOSBackend* closing = active;
    // Cleared before close() runs, so a nested call returns at once instead of closing twice.
    active = nullptr;
    if (closing->close)
        closing->close();
}

bool cpScreenAvailable() {
    CPOSBackend* backend = cposOpenBackend();
    if (!backend)
        return false;
    if (std::strcmp(backend->name, "headless") != 0 || preference() == "headless")
        return true;
    // The automatic fallback without a display: nothing would be seen.
    if (cposOwnedWindowCount() == 0)
        cposCloseBackend();
    return false;
}

void cposSetBackendPreference(const char* name) {
    preference() = name ? name : "";
}

CPDialogBackend* cposDefaultDialogBackend() {
    if (active && active->events->onPumpThread())
        return active->dialogs;
    return cposHeadlessDialogs();
}
