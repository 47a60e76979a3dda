// Backend interface: the event source of the pump, and the dispatcher that turns events into records.
#pragma once

#include "os/CPOSWindow.h"

// What a backend provides to the pump: its events, in order, for our windows. Requests that
// the backend answers itself (clipboard transfers) never come out of nextEvent.
class CPOSEventSource {
public:
    virtual ~CPOSEventSource() = default;
    // Whether the calling thread may use the backend (the thread that opened it).
    virtual bool onPumpThread() const = 0;
    // The next pending event; false when none is queued now.
    virtual bool nextEvent(CPOSEvent& event) = 0;
    // Sends what was drawn and requested.
    virtual void flush() = 0;
};

// The pump of a modal wait (a dialog helper running): only paints, destroyed windows and the
// backend's own requests are served; input to our windows is dropped and no timer fires.
void cposModalPump();

// Translates one event into the handler calls of the widget whose window it names (the
// double click, the modifier and NumLock rules, capture and focus on presses). Used by the
// pump and fed directly with injected events by tests and tools.
void cposDispatch(const CPOSEvent& event);
// The CPModifier bits after the last dispatched event (the polled state of backends that
// have no other source).
int cposDispatchedState();
// Forgets the last press, so that the next one is never a double click.
void cposResetDoubleClick();
