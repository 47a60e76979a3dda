#pragma once

#include "ZGUIObject.h"
#include "ZGeometry.h"

class ZGUIBase;

// The layout rule of an element: where its edges lie relative to a reference element (its parent
// unless ParentLevel says otherwise), and which of them place or size it.
class ZAlignment : public ZGUIObject {
public:
    enum {
        kAlignNone = 0,
        kAlignLeft = 1,
        kAlignRight = 2,
        kAlignHCenter = 3,
        kAlignHJustify = 4,
        kHorizontalMask = 0xF,
        kAlignTop = 0x10,
        kAlignBottom = 0x20,
        kAlignVCenter = 0x30,
        kAlignVJustify = 0x40,
        kVerticalMask = 0xF0,
        kLeftModeShift = 8,
        kTopModeShift = 12,
        kRightModeShift = 16,
        kBottomModeShift = 20,
        kEdgeModeMask = 0xF,
        kManualPlacement = 1 << 24,
    };
    enum EdgeMode { kAbsolute = 0, kRelative = 1 };

    ZAlignment() = default;
    ZAlignment(const ZAlignment&) = default;
    ZAlignment& operator=(const ZAlignment&) = default;
    ZGUI_CLASS(ZAlignment, ZGUIObject)

    virtual ZAlignment* clone() const { return new ZAlignment(*this); }

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override;
    bool writesChildren() override { return false; }

    // Places element against parent (or the element ParentLevel levels above it); true when its
    // position or size changed. Does nothing with the manual-placement flag set.
    bool apply(ZGUIBase* element, ZGUIBase* parent, bool invalidate) const;
    // Places element by its mode bits between the given edges (parent coordinates).
    bool placeRect(ZGUIBase* element, int left, int top, int right, int bottom, bool invalidate) const;
    // The same with a reference rectangle instead of a parent; ignores the manual flag.
    bool applyToRect(ZGUIBase* element, const ZRect& r, bool invalidate) const;

    float leftOffset() const { return _leftOffset; }
    float topOffset() const { return _topOffset; }
    float rightOffset() const { return _rightOffset; }
    float bottomOffset() const { return _bottomOffset; }
    int mode() const { return _mode; }
    int parentLevel() const { return _parentLevel; }
    int horizontal() const { return _mode & kHorizontalMask; }
    int vertical() const { return _mode & kVerticalMask; }
    int edgeMode(int shift) const { return (_mode >> shift) & kEdgeModeMask; }

    void setOffsets(float left, float top, float right, float bottom);
    void setMode(int mode) { _mode = mode; }
    void setHorizontal(int h) { _mode = (_mode & ~kHorizontalMask) | (h & kHorizontalMask); }
    void setVertical(int v) { _mode = (_mode & ~kVerticalMask) | (v & kVerticalMask); }
    void setEdgeMode(int shift, int edgeMode);
    void setManualPlacement(bool manual);
    void setParentLevel(int level) { _parentLevel = level; }

private:
    // One edge from its offset against the reference extent; the far edges count from extent.
    int nearEdge(int shift, float offset, int extent) const;
    int farEdge(int shift, float offset, int extent) const;

    float _leftOffset = 0.0f;
    float _topOffset = 0.0f;
    float _rightOffset = 0.0f;
    float _bottomOffset = 0.0f;
    int _mode = 0;
    int _parentLevel = 0;
};
