// The dialog backend of the open desktop.
#pragma once

#include "CPDialogHook.h"

// The dialogs of the open desktop backend (helper programs placed over our window); without
// an open backend, or on another thread than its own, the debug trace and the safe answer.
CPDialogBackend* cposDefaultDialogBackend();
