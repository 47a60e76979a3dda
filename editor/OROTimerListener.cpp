/*
 * Routes the owned timer's ticks through a static callback, with the listener as context, to
 * onTimer.
 */
#include "OROTimerListener.h"

OROTimerListener::OROTimerListener() {
    _timer.signal().connect(this, &OROTimerListener::tick);
}

OROTimerListener::~OROTimerListener() {
    _timer.signal().disconnect(this);
}

void OROTimerListener::tick(void* context, void* /*argument*/) {
    static_cast<OROTimerListener*>(context)->onTimer();
}
