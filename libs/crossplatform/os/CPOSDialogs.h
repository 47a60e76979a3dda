// Platform layer: the default dialog backend.
#pragma once

#include "CPDialogHook.h"

// The platform's dialog backend: zenity (else kdialog) started with an argument vector when a
// display is set; the debug trace and the safe answer otherwise.
CPDialogBackend* cposDefaultDialogBackend();

// Called about every 20 ms while a helper dialog runs, so that the GUI can keep its own
// connection served; null for none.
void cposSetDialogWaitHook(void (*hook)());
