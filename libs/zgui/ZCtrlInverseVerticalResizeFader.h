/*
 * Specialises the vertical fader through three overrides, for mouse movement, handle placement and
 * the conversion from point to value, and inherits the rest. clone() goes through the copy
 * constructor, so a duplicate made through a base pointer keeps this type.
 */
#pragma once

#include "ZCtrlVerticalFader.h"

// The handle grows downward from the track's top with the value.
class ZCtrlInverseVerticalResizeFader : public ZCtrlVerticalFader {
public:
    explicit ZCtrlInverseVerticalResizeFader(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlVerticalFader(parent, name) {}
    ZCtrlInverseVerticalResizeFader(const ZCtrlInverseVerticalResizeFader& other) = default;
    ~ZCtrlInverseVerticalResizeFader() override = default;
    ZGUI_CLASS(ZCtrlInverseVerticalResizeFader, ZCtrlVerticalFader)

    ZCtrlBase* clone() const override { return new ZCtrlInverseVerticalResizeFader(*this); }
    void mouseMove(ZMouseEvent& e) override;
    bool repositionHandle() override;
    float valueFromPoint(const ZPoint& p) override;
};
