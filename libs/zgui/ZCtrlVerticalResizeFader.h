#pragma once

#include "ZCtrlVerticalFader.h"

// The handle grows upward from the track's bottom with the value (the level meters).
class ZCtrlVerticalResizeFader : public ZCtrlVerticalFader {
public:
    explicit ZCtrlVerticalResizeFader(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlVerticalFader(parent, name) {}
    ZCtrlVerticalResizeFader(const ZCtrlVerticalResizeFader& other) = default;
    ~ZCtrlVerticalResizeFader() override = default;
    ZGUI_CLASS(ZCtrlVerticalResizeFader, ZCtrlVerticalFader)

    ZCtrlBase* clone() const override { return new ZCtrlVerticalResizeFader(*this); }
    void mouseMove(ZMouseEvent& e) override;
    bool repositionHandle() override;
    float valueFromPoint(const ZPoint& p) override;
};
