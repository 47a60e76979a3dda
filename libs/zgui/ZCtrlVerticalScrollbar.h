#pragma once

#include "ZCtrlScrollbar.h"

// A scrollbar along y: the thumb moves and grows vertically inside the track.
class ZCtrlVerticalScrollbar : public ZCtrlScrollbar {
public:
    explicit ZCtrlVerticalScrollbar(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlScrollbar(parent, name) {}
    ZCtrlVerticalScrollbar(const ZCtrlVerticalScrollbar& other) = default;
    ZGUI_CLASS(ZCtrlVerticalScrollbar, ZCtrlScrollbar)

    ZCtrlBase* clone() const override { return new ZCtrlVerticalScrollbar(*this); }
    void layoutThumb() override { layoutThumbAlong(true); }
    // A new position is stored as given; the layout brings it into range.
    void setPosition(int position) override;
    using ZCtrlScrollbar::setPosition;
    bool isVertical() const override { return true; }
    bool isHorizontal() const override { return false; }
    // Nothing happens when the offset means the current position.
    void setThumbOffset(ZPoint offset, bool extendPastThumb) override;
};
