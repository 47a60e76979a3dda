#pragma once

#include "CPImage.h"
#include "CPSignal.h"
#include "CPWidget.h"
#include "ZCtrlBase.h"

#include <cstdint>
#include <string>
#include <vector>

struct ZBlitRequest;

// Moves a counted reference: the new object gains one (first), the old one loses one.
template <class T> struct ZSameType {
    using type = T;
};
template <class T> void zguiAssignReference(T*& slot, typename ZSameType<T>::type* object) {
    if (slot == object)
        return;
    if (object)
        object->addRef();
    T* old = slot;
    slot = object;
    ZGUIObject::release(old);
}

// One rectangle of the dirty list (right and bottom inclusive), a node of the process-wide pool.
struct ZDirtyRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    ZDirtyRect* next;
};

// The root of a GUI tree and its OS window: it paints the tree into its back buffer one dirty
// rectangle at a time and routes the OS input to the controls (hit tests, focus, the pairing of
// button-down and button-up, hover, window dragging and the tool tip).
class ZWindow : public ZCtrlBase, public CPWidget {
public:
    // The OS window is a child of (childWindow) or a popup owned by the window that parent
    // belongs to; without one it is a top-level popup. Nothing is created before the first show.
    explicit ZWindow(ZCtrlBase* parent = nullptr, const char* name = nullptr, bool childWindow = false);
    ~ZWindow() override;
    ZWindow(const ZWindow&) = delete;
    ZWindow& operator=(const ZWindow&) = delete;
    ZGUI_CLASS(ZWindow, ZCtrlBase)

    using ZCtrlBase::addRef;
    using ZCtrlBase::refCount;
    using ZCtrlBase::release;
    using ZGUIBase::height;
    using ZGUIBase::width;
    using ZGUIBase::x;
    using ZGUIBase::y;

    // Element side.
    void loaded() override;
    void resetGeometry() override;
    void invalidateRect(const ZRect& r) override;
    void redrawRect(const ZRect& r) override;
    void setSize(const ZSize& s) override;
    void setPosition(const ZPoint& p) override;
    void show() override;
    void hide() override;
    void update() override;
    const ZWindow* window() const override { return this; }
    ZWindow* window() override { return this; }
    ZCtrlBase* clone() const override;
    bool isLeafControl() const override { return false; }

    // OS side: geometry calls lead to the element's own.
    void setPosition(const int xy[2]) override;
    void setSize(const int wh[2]) override;
    void invalidateRect(const int rect[4]) override { CPWidget::invalidateRect(rect); }
    void redrawRect(const int rect[4]) override { CPWidget::redrawRect(rect); }
    void onPaint(CPPaintContext& context) override;
    void onKillFocus() override;
    void onSetFocus() override {}
    int onLButtonDown(const CPMouseEvent& e) override;
    int onLButtonDblClk(const CPMouseEvent& e) override;
    int onLButtonUp(const CPMouseEvent& e) override;
    int onRButtonDown(const CPMouseEvent& e) override;
    int onRButtonDblClk(const CPMouseEvent& e) override;
    int onRButtonUp(const CPMouseEvent& e) override;
    int onMouseMove(const CPMouseEvent& e) override;
    int onMouseWheel(const CPMouseEvent& e) override;
    int onKeyDown(const CPKeyEvent& e) override;
    int onKeyUp(const CPKeyEvent&) override { return 0; }

    // Moves the focus to control (null: none); true when the focus or its hit graphic changed.
    bool setFocus(ZCtrlBase* control);
    // The OS window's keyboard focus stays reachable beside the control focus.
    using CPWidget::setFocus;
    // Reads a layout into this window after clear: a module resource of the file name before the
    // file; the folder of path becomes the resource folder.
    bool loadLayoutFile(const std::string& path);
    // Drops every child, the hit graphic and the focus, hover, waiting and tool-tip references.
    void clear();
    void setRegion(int id, const ZRect& r);
    void removeRegion(int id);
    void addDirtyRect(const ZRect& r);
    // Folds each rectangle into a later one that contains it (the start of every paint).
    void mergeDirtyRects();
    // Paints every dirty rectangle into the back buffer (what onPaint does before the copy).
    void paintDirtyRects();
    void executeBlit(CPImage& target, ZBlitRequest& request);

    CPImage& backBuffer() { return _backBuffer; }
    ZCtrlBase* hovered() const { return _hovered; }
    ZCtrlBase* focus() const { return _focus; }
    ZCtrlBase* waitingForUp() const { return _waitingForUpEvent.control; }
    int waitingButtons() const { return _waitingForUpEvent.buttons; }
    bool editMode() const { return _editMode; }
    CPSignal& windowFocusChangedSignal() { return _focusChangedSignalOfWindow; }
    // How the knobs of this window are dragged (the values of ZCtrlPoti::sMouseMode); until it is
    // set, they follow ZCtrlPoti::sMouseMode.
    void setKnobMouseMode(int mode) {
        _knobMouseMode = mode;
        _hasKnobMouseMode = true;
    }
    bool hasKnobMouseMode() const { return _hasKnobMouseMode; }
    int knobMouseMode() const { return _knobMouseMode; }
    // The dirty list in order (for inspection).
    std::vector<ZRect> dirtyRects() const;
    struct Region {
        ZRect rect;
        int id;
    };
    const std::vector<Region>& regions() const { return _regions; }
    // The OS window's handle (0 while there is none).
    CPWindowHandle osWindow() const { return CPOSWidget::window(); }

private:
    using ZGUIBase::_height;
    using ZGUIBase::_width;
    using ZGUIBase::_x;
    using ZGUIBase::_y;

    ZRect whole() const { return ZRect(0, 0, _width - 1, _height - 1); }
    void releaseDirtyRects();
    void resizeBackBuffer();
    void emitFocusChanged();
    int buttonDown(const CPMouseEvent& e, bool right, bool doubleClick);
    int buttonUp(const CPMouseEvent& e, bool right);
    void updateHover(const CPMouseEvent& e);

    CPImage _backBuffer;
    ZCtrlBase* _hovered = nullptr;
    ZCtrlBase* _focus = nullptr;
    bool _editMode = false;
    ZDirtyRect* _dirtyHead = nullptr;
    ZDirtyRect* _dirtyTail = nullptr;
    ZPoint _lastDown;
    std::vector<Region> _regions;
    struct Waiting {
        ZCtrlBase* control = nullptr;
        int buttons = 0;
    } _waitingForUpEvent;
    CPSignal _focusChangedSignalOfWindow;
    int _knobMouseMode = 0;
    bool _hasKnobMouseMode = false;
};
