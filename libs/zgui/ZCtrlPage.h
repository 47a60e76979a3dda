#pragma once

#include "ZCtrlGroup.h"

// One page of a ZCtrlPageGroup: a group that the page group shows or hides.
class ZCtrlPage : public ZCtrlGroup {
public:
    explicit ZCtrlPage(ZCtrlBase* parent = nullptr, const char* name = nullptr) : ZCtrlGroup(parent, name) {}
    ZCtrlPage(const ZCtrlPage& other) = default;
    ZGUI_CLASS(ZCtrlPage, ZCtrlGroup)

    ZCtrlBase* clone() const override { return new ZCtrlPage(*this); }
};
