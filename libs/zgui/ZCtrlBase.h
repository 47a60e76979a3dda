#pragma once

#include "CPSignal.h"
#include "ZGraphicContainer.h"
#include "ZInputEvents.h"
#include "ZTGUIBase.h"
#include "ZToolTipInfo.h"

#include <string>

struct ZDrawContext;

// The base of every control: an element of the control tree that owns the graphics drawing it,
// a tool tip and three focus signals. Input it does not handle passes to its parent.
class ZCtrlBase : public ZTGUIBase<ZCtrlBase> {
public:
    explicit ZCtrlBase(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // Child controls and graphics cloned; a default tool tip, no connections, no hit graphic.
    ZCtrlBase(const ZCtrlBase& other);
    // Tree, graphics, tool tip and the signals' connections; the source's hit graphic is shared.
    ZCtrlBase& operator=(const ZCtrlBase& other);
    ~ZCtrlBase() override;
    ZGUI_CLASS(ZCtrlBase, ZGUIBase)

    void finishLoad() override;
    // Child controls, graphics (into the container) and the tool tip.
    bool addChild(XML::Element& element, ZGUIObject* child) override;
    void writeChildren(XML::Writer& writer) override;
    void sizeChanged() override;
    ZCtrlBase* hitSelf(const ZPoint& p) override;
    void realignChildren() override;
    void realignSubtree() override;

    virtual ZCtrlBase* clone() const = 0;
    virtual bool isLeafControl() const { return true; }
    virtual void paint(ZDrawContext& dc);
    virtual void mouseMove(ZMouseEvent& e);
    virtual void mouseEnter(ZMouseEvent&) {}
    virtual void mouseHover(ZMouseEvent&) {}
    virtual void mouseLeave(ZMouseEvent&) {}
    virtual void mouseDown(ZMouseEvent& e);
    virtual void mouseDoubleClick(ZMouseEvent& e);
    virtual void rightMouseDown(ZMouseEvent& e);
    virtual void rightMouseDoubleClick(ZMouseEvent& e);
    virtual void mouseUp(ZMouseEvent& e);
    virtual void rightMouseUp(ZMouseEvent& e);
    virtual void mouseWheel(ZWheelEvent& e);
    virtual bool toolTipText(const ZMouseEvent& where, ZToolTipInfo& out);
    virtual int keyDown(ZKeyEvent& e);
    virtual int keyUp(ZKeyEvent& e);
    virtual void focusLost(ZCtrlBase* newFocus);
    virtual void focusGained(ZCtrlBase* oldFocus);
    virtual void focusChanged(ZCtrlBase* oldFocus, ZCtrlBase* newFocus);

    // Releases the hit graphic, detaches and releases every child control and graphic.
    void clear();
    // The window's hit test: the deepest visible control whose graphics are hit at p; with
    // mouseOnly, controls that are not mouse-selectable are not answers themselves.
    ZCtrlBase* controlAt(const ZPoint& p, bool mouseOnly);
    ZGraphicBase* graphicAt(const ZPoint& p) { return _graphics.hitTest(p); }
    void takeFocus();
    ZRect windowRect() const;
    void toWindowRect(ZRect& r) const;
    void toWindow(ZPoint& p) const;
    void fromWindow(ZPoint& p) const;
    void parentFromWindow(ZPoint& p) const;
    void parentToWindow(ZPoint& p) const;
    ZGraphicBase* findGraphic(const std::string& name);
    void exportAllImages(const std::string& folder);
    ZGraphicBase* graphicUnder(const ZPoint& p);
    ZCtrlBase* findButton(const std::string& name) const { return findChild(name, "ZCtrlButton"); }
    ZCtrlBase* findPage(const std::string& name) const { return findChild(name, "ZCtrlPage"); }

    ZGraphicContainer& graphics() { return _graphics; }
    ZGraphicBase* hitGraphic() const { return _hitGraphic; }
    ZToolTipInfo& toolTip() { return _toolTip; }
    CPSignal& focusLostSignal() { return _focusLostSignal; }
    CPSignal& focusGainedSignal() { return _focusGainedSignal; }
    CPSignal& focusChangedSignal() { return _focusChangedSignal; }

    // The sum of the positions of this control and its ancestors below the window.
    ZPoint offsetInWindow() const;

protected:
    // Emits signal with the address of a variable holding this control.
    void emitWithSelf(CPSignal& signal);
    // Paints the visible child controls into dc (this control's context), each clipped to itself.
    void paintChildren(ZDrawContext& dc);

    ZGraphicContainer _graphics;
    ZGraphicBase* _hitGraphic = nullptr;
    ZToolTipInfo _toolTip;
    CPSignal _focusLostSignal;
    CPSignal _focusGainedSignal;
    CPSignal _focusChangedSignal;
};
