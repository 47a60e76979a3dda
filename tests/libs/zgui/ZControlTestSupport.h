#pragma once

#include "CPTimer.h"
#include "ZCtrlBase.h"
#include "os/CPOSBackend.h"

#include <cstdint>

// Counts the emissions of a control signal and keeps the control it was given.
struct SignalCounter {
    int count = 0;
    ZCtrlBase* last = nullptr;
    static void on(void* context, void* argument) {
        auto* self = static_cast<SignalCounter*>(context);
        ++self->count;
        self->last = *static_cast<ZCtrlBase**>(argument);
    }
};

// The headless backend with an injected clock for as long as it lives; the time only moves
// when a test moves it.
class HeadlessSession {
public:
    HeadlessSession() {
        cposSetBackendPreference("headless");
        now() = 1000000;
        CPOSTimer::setClock(&clock);
    }
    ~HeadlessSession() {
        CPOSTimer::setClock(nullptr);
        cposSetBackendPreference(nullptr);
    }
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    static std::uint64_t& now() {
        static std::uint64_t value = 0;
        return value;
    }

private:
    static std::uint64_t clock() { return now(); }
};
