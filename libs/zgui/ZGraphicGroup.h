#pragma once

#include "ZGraphicBase.h"

// Holds child graphics and draws nothing of its own; not mouse-selectable by default.
class ZGraphicGroup : public ZGraphicBase {
public:
    explicit ZGraphicGroup(ZGraphicBase* parent = nullptr, const char* name = nullptr) : ZGraphicBase(parent, name) {
        _mouseSelectable = false;
    }
    ZGraphicGroup(const ZGraphicGroup& other) = default;
    ZGUI_CLASS(ZGraphicGroup, ZGraphicBase)

    ZGraphicBase* clone() const override { return new ZGraphicGroup(*this); }
    bool defaultMouseSelectable() const override { return false; }
};
