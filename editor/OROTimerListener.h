#pragma once

#include "CPTimer.h"

// Owns a timer whose ticks call onTimer. Nothing starts it: the editor's idle work comes from
// the host's editor idle calls.
class OROTimerListener {
public:
    OROTimerListener();
    virtual ~OROTimerListener();
    OROTimerListener(const OROTimerListener&) = delete;
    OROTimerListener& operator=(const OROTimerListener&) = delete;

    virtual void onTimer() = 0;
    CPTimer& timer() { return _timer; }

private:
    static void tick(void* context, void* argument);

    CPTimer _timer;
};
