#pragma once

#include "ZCtrlGroup.h"

// The viewport of a scrolling group: it shows the part of its ZCtrlScrollArea child that lies
// inside it (a group never draws its children outside itself).
class ZCtrlScrollClipArea : public ZCtrlGroup {
public:
    explicit ZCtrlScrollClipArea(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlGroup(parent, name) {}
    ZCtrlScrollClipArea(const ZCtrlScrollClipArea& other) = default;
    ZGUI_CLASS(ZCtrlScrollClipArea, ZCtrlGroup)

    ZCtrlBase* clone() const override { return new ZCtrlScrollClipArea(*this); }
};
