#pragma once

#include "ZCtrlHorizontalFader.h"

// The handle grows from the track's left with the value; a "Background" inside it stays put.
class ZCtrlHorizontalResizeFader : public ZCtrlHorizontalFader {
public:
    explicit ZCtrlHorizontalResizeFader(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlHorizontalFader(parent, name) {}
    ZCtrlHorizontalResizeFader(const ZCtrlHorizontalResizeFader& other) = default;
    ~ZCtrlHorizontalResizeFader() override = default;
    ZGUI_CLASS(ZCtrlHorizontalResizeFader, ZCtrlHorizontalFader)

    ZCtrlBase* clone() const override { return new ZCtrlHorizontalResizeFader(*this); }
    void mouseMove(ZMouseEvent& e) override;
    bool repositionHandle() override;
    float valueFromPoint(const ZPoint& p) override;
};
