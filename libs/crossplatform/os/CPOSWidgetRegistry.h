// The widget side used by the pump: pending paints and windows destroyed under us.
#pragma once

#include "CPWidget.h"
#include "os/CPOSWindow.h"

// The widget side that the pump and the dispatcher use: pending paints and windows that the
// window system destroyed under us.

// Adds rect (clipped to the widget) to the area to paint at the next pump.
void cposAddDirty(CPWidget* widget, const CPOSRect& rect);
// Paints every widget with a pending area.
void cposPaintPending();
// The window is gone without our doing (its parent was destroyed): forget it.
void cposWindowDestroyed(CPWidget* widget);
// Our own windows in existence.
int cposOwnedWindowCount();
// Forgets every pending paint of a window (it is being destroyed).
void cposForgetDirty(CPWindowHandle window);
