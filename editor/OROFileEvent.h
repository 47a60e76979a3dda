#pragma once

#include "CPFileInfo.h"

class ZCtrlBase;

// What a browser's file signals carry (a pointer to one of these, valid during the emission).
struct OROFileEvent {
    ZCtrlBase* browser = nullptr;
    CPFileInfo file;
    int buttons = 0; // the mouse-button and modifier bits of the click in the list, else 0
};
