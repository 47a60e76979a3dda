#pragma once

#include "ZCtrlScrollbar.h"

// A scrollbar along x: the thumb moves and grows horizontally inside the track.
class ZCtrlHorizontalScrollbar : public ZCtrlScrollbar {
public:
    explicit ZCtrlHorizontalScrollbar(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlScrollbar(parent, name) {}
    ZCtrlHorizontalScrollbar(const ZCtrlHorizontalScrollbar& other) = default;
    ZGUI_CLASS(ZCtrlHorizontalScrollbar, ZCtrlScrollbar)

    ZCtrlBase* clone() const override { return new ZCtrlHorizontalScrollbar(*this); }
    void layoutThumb() override { layoutThumbAlong(false); }
    // Goes through the thumb offset the position means.
    void setPosition(int position) override;
    using ZCtrlScrollbar::setPosition;
    bool isVertical() const override { return false; }
    bool isHorizontal() const override { return true; }
    // Stores the offset's position and lays out the thumb in every case.
    void setThumbOffset(ZPoint offset, bool extendPastThumb) override;
};
