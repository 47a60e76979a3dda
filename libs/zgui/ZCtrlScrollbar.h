#pragma once

#include "CPSignal.h"
#include "ZCtrlBase.h"

// A scrollbar: a "Thumb" graphic inside a "Track" graphic shows which part (the page) of a
// content extent is in view. The position runs from 0 to content - page pixels; a press on the
// thumb drags it, a press on the track brings the thumb to the press and keeps it following the
// mouse, and the wheel scrolls by 4 x content / page pixels a step. The concrete classes give
// the axis.
class ZCtrlScrollbar : public ZCtrlBase {
public:
    static constexpr int kMinThumbLength = 5;
    static constexpr int kWheelFactor = 4;
    static constexpr int kMaxWheelSteps = 1 << 16;

    explicit ZCtrlScrollbar(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // Grab point, sizes, position and dragging state; the signal has no connections.
    ZCtrlScrollbar(const ZCtrlScrollbar& other);
    ZCtrlScrollbar& operator=(const ZCtrlScrollbar&) = delete;
    ~ZCtrlScrollbar() override;
    ZGUI_CLASS(ZCtrlScrollbar, ZCtrlBase)

    // Creates the track and thumb the layout did not supply.
    void loaded() override;
    void mouseMove(ZMouseEvent& e) override;
    void mouseDown(ZMouseEvent& e) override;
    void mouseUp(ZMouseEvent& e) override;
    void mouseWheel(ZWheelEvent& e) override;

    // Brings the position into 0..max, sizes and places the thumb, then emits positionChanged
    // (whether anything moved or not).
    virtual void layoutThumb() = 0;
    // The scroll position; the element's own setPosition (a point) stays reachable beside it.
    virtual void setPosition(int position) = 0;
    using ZCtrlBase::setPosition;
    virtual bool isVertical() const { return false; }
    virtual bool isHorizontal() const { return false; }
    // Scrolls so that the thumb starts at offset (track coordinates along the axis); with
    // extendPastThumb, a point beyond the thumb's end brings that end to the point.
    virtual void setThumbOffset(ZPoint offset, bool extendPastThumb) = 0;

    // Content and viewport extents (negative values read as 0); the thumb is not laid out.
    void setSizes(int contentSize, int pageSize);
    int contentSize() const { return _contentSize; }
    int pageSize() const { return _pageSize; }
    // The scroll position; -1 until the first layout. (position() is the element's place.)
    int scrollPosition() const { return _position; }
    // The largest position: content - page, at least 0.
    int maxPosition() const;
    bool isDragging() const { return _dragging != 0; }
    ZPoint grabPoint() const { return ZPoint(_grabX, _grabY); }
    // Emitted at the end of every layoutThumb. Argument: the address of a variable holding the
    // scrollbar. (positionChanged itself is the element hook of a move.)
    CPSignal& positionChangedSignal() { return _positionChanged; }

    // The graphics by name; they are created when missing, except while a layout is read into
    // the scrollbar (its own graphics may still follow).
    ZGraphicBase* track();
    ZGraphicBase* thumb();

protected:
    // The shared work of the axes: v selects y and heights, else x and widths.
    void layoutThumbAlong(bool v);
    // The position a thumb offset means, in 0..max.
    int positionForOffset(const ZPoint& offset, bool extendPastThumb, bool v);
    // The thumb offset a position means.
    int offsetForPosition(int position, bool v);
    // Stores a position already in range and lays out the thumb.
    void storeAndLayout(int position);

    int _grabX = 0;
    int _grabY = 0;
    int _contentSize = 0;
    int _pageSize = 0;
    int _position = -1;
    int _dragging = 0;
    CPSignal _positionChanged;

private:
    void createDefaultGraphics();
    bool _loaded = false;
};
