#pragma once

#include "CPEventPump.h"

#include <chrono>
#include <functional>
#include <thread>

// Pumps the event loop until done answers true; false when the time ran out first.
inline bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        cpIdlePump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
