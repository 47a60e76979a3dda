// The GUI thread's pump of window input, paints and timers.
#pragma once

// The GUI thread's pump, called from every editor idle and effect idle call: while one of our
// windows is open it dispatches the pending input to the widgets' handlers, paints what became
// invalid and fires due timers (CPOSTimer::fireDueTimers). It does nothing while no window is
// open and on any thread other than the one that opened the first window.
void cpIdlePump();
// Whether one of our windows is open.
bool cpWindowsOpen();
// Whether windows made now appear on a screen: a display opens, or the off-screen backend was
// chosen by name (cposSetBackendPreference, for tests and tools that render windows). A plug-in
// in a process without a display gets false and opens no editor.
bool cpScreenAvailable();
