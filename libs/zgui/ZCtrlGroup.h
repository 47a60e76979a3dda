#pragma once

#include "ZCtrlBase.h"

class ZCtrlScrollbar;

// The container control: holds child controls, can fit its size to them, clips their drawing
// to its own area and drives scrolling. A scrolling group holds scrollbars and a viewport (a
// ZCtrlScrollClipArea child, or the group itself) whose ZCtrlScrollArea child is the content
// pane moved by the scrollbars' positions.
class ZCtrlGroup : public ZCtrlBase {
public:
    // Bits of autoSize: which extents follow the children.
    enum AutoSize {
        kAutoSizeNone = 0,
        kAutoSizeVertical = 1,
        kAutoSizeHorizontal = 2,
        kAutoSizeBoth = 3,
    };

    explicit ZCtrlGroup(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The control part and the AutoSize bits; not connected to any scrollbar.
    ZCtrlGroup(const ZCtrlGroup& other);
    ZCtrlGroup& operator=(const ZCtrlGroup&) = delete;
    // Disconnects from the scrollbars it follows, which may outlive it.
    ~ZCtrlGroup() override;
    ZGUI_CLASS(ZCtrlGroup, ZCtrlBase)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return _autoSize != kAutoSizeNone || !_name.empty(); }
    // Follows the first horizontal and the first vertical scrollbar of the subtree.
    void loaded() override;
    bool defaultMouseSelectable() const override { return false; }
    // Fits the size (AutoSize), hands the scrollbars the content and viewport extents, then
    // tells the parent.
    void childChanged(ZCtrlBase* child) override;
    ZCtrlBase* clone() const override { return new ZCtrlGroup(*this); }
    // The graphics, then the visible child controls, all clipped to the graphics' rectangle.
    void paint(ZDrawContext& dc) override;
    // Goes to the first vertical scrollbar of the subtree, else to the parent.
    void mouseWheel(ZWheelEvent& e) override;
    bool isLeafControl() const override { return false; }

    // Scrolls r (group coordinates) into view vertically when it is not wholly inside, then asks
    // the parent group for r in its coordinates.
    void ensureVisible(ZRect r, bool alignBottom);

    int autoSize() const { return _autoSize; }
    void setAutoSize(int bits) { _autoSize = bits & kAutoSizeBoth; }

    // The scrolling parts: the viewport child (or null), the viewport (that child or the group)
    // and the content pane inside the viewport (or null).
    ZCtrlBase* clipArea() const { return childOfClass("ZCtrlScrollClipArea"); }
    ZCtrlBase* viewport() { return clipArea() ? clipArea() : this; }
    ZCtrlBase* scrollArea() { return viewport()->childOfClass("ZCtrlScrollArea"); }
    // The first scrollbar of that kind in a depth-first walk of the child controls.
    ZCtrlScrollbar* horizontalScrollbar() const;
    ZCtrlScrollbar* verticalScrollbar() const;

    // The first control of class cls in a depth-first (pre-order) walk of root's children.
    static ZCtrlBase* firstInSubtree(const ZCtrlBase* root, const char* cls);

protected:
    // Moves the counted connection of slot to target's signal (null: none): the new target is
    // referenced and connected to callback, the old one disconnected and released.
    template <class T> void follow(T*& slot, T* target, CPSignal& (T::*signal)(), CPSignalCallback callback) {
        if (target)
            target->addRef();
        if (slot) {
            (slot->*signal)().disconnect(this);
            slot->release();
        }
        slot = target;
        if (target)
            (target->*signal)().connect(this, callback);
    }

    int _autoSize = kAutoSizeNone;

private:
    void fitToChildren();
    static void onScrollPosition(void* context, void* argument);

    // Set while the group applies its own fitted size, so that children realigning to it do not
    // start another fit.
    bool _fitting = false;
    // The scrollbars this group is connected to (counted).
    ZCtrlScrollbar* _followedH = nullptr;
    ZCtrlScrollbar* _followedV = nullptr;
};
