#pragma once

#include "CPWidget.h"

// An OS mouse record as a backend hands it to the window: buttons, window point, wheel steps.
inline CPMouseEvent mouse(int buttons, int x, int y, int wheel = 0) {
    CPMouseEvent e;
    e.buttons = buttons;
    e.x = x;
    e.y = y;
    e.wheelSteps = wheel;
    return e;
}
