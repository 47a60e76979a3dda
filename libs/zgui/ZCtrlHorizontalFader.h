/*
 * Adapts the general fader to the x axis by overriding only the drag movement, the handle's
 * placement and the conversion from point to value; the rest is inherited from ZCtrlFader.
 */
#pragma once

#include "ZCtrlFader.h"

// The handle's left edge moves from the track's left (0) to its right (1).
class ZCtrlHorizontalFader : public ZCtrlFader {
public:
    explicit ZCtrlHorizontalFader(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlFader(parent, name) {}
    ZCtrlHorizontalFader(const ZCtrlHorizontalFader& other) = default;
    ~ZCtrlHorizontalFader() override = default;
    ZGUI_CLASS(ZCtrlHorizontalFader, ZCtrlFader)

    ZCtrlBase* clone() const override { return new ZCtrlHorizontalFader(*this); }
    void mouseMove(ZMouseEvent& e) override;
    bool repositionHandle() override;
    float valueFromPoint(const ZPoint& p) override;
};
