#pragma once

#include "ZCtrlGroup.h"

// The scrolled content pane: a group that fits its size to its children on both axes; the
// scrollbars of the enclosing group move it inside its viewport.
class ZCtrlScrollArea : public ZCtrlGroup {
public:
    explicit ZCtrlScrollArea(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlGroup(parent, name) {
        _autoSize = kAutoSizeBoth;
    }
    ZCtrlScrollArea(const ZCtrlScrollArea& other) = default;
    ZGUI_CLASS(ZCtrlScrollArea, ZCtrlGroup)

    ZCtrlBase* clone() const override { return new ZCtrlScrollArea(*this); }
};
