#pragma once

#include "ZCtrlFader.h"

// The handle's top edge moves from the track's bottom (0) to its top (1).
class ZCtrlVerticalFader : public ZCtrlFader {
public:
    explicit ZCtrlVerticalFader(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlFader(parent, name) {}
    ZCtrlVerticalFader(const ZCtrlVerticalFader& other) = default;
    ~ZCtrlVerticalFader() override = default;
    ZGUI_CLASS(ZCtrlVerticalFader, ZCtrlFader)

    ZCtrlBase* clone() const override { return new ZCtrlVerticalFader(*this); }
    void mouseMove(ZMouseEvent& e) override;
    bool repositionHandle() override;
    float valueFromPoint(const ZPoint& p) override;

protected:
    // The resize classes: the handle's height follows the value, its bottom held at the track's
    // bottom (fromBottom) or its top at the track's top. A group handle (the meters' clip group)
    // repaints only the strip between the old and the new moving edge.
    bool resizeHandle(bool fromBottom);
};
