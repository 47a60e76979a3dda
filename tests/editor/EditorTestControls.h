#pragma once

#include "ZCtrlButton.h"
#include "ZGraphicGroup.h"

// An on/off button: two state graphics "0" and "1" in its "Values".
inline ZCtrlButton* switchButton(ZCtrlBase* parent, const char* name) {
    auto* button = new ZCtrlButton(parent, name);
    auto* values = new ZGraphicGroup(nullptr, "Values");
    button->graphics().appendChild(values);
    values->appendChild(new ZGraphicGroup(nullptr, "0"));
    values->appendChild(new ZGraphicGroup(nullptr, "1"));
    return button;
}
