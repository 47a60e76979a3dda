#pragma once

#include "CPPtrArray.h"
#include "CPTimer.h"
#include "ZAction.h"
#include "ZAlignment.h"
#include "ZGUIObject.h"
#include "ZGeometry.h"

#include <string>

class ZWindow;

// An element: a named rectangle relative to its parent with visibility and selection flags and
// a layout rule. The tree itself (children, parent) is ZTGUIBase.
class ZGUIBase : public ZGUIObject {
public:
    explicit ZGUIBase(const char* name = nullptr);
    // Name, geometry, flags and alignment; no ResourceName, no actions, the timer not connected.
    ZGUIBase(const ZGUIBase& other);
    // Name, ResourceName, geometry, flags and alignment; never the count.
    ZGUIBase& operator=(const ZGUIBase& other);
    ~ZGUIBase() override;
    ZGUI_CLASS(ZGUIBase, ZGUIObject)

    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    // "Position", "Size" and "ZAlignment" before table and the factory's classes.
    void readChildren(XML::Element& element, const XML::Binding* table) override;
    void writeChildren(XML::Writer& writer) override;
    bool shouldWrite() override { return !_name.empty(); }
    bool writesChildren() override { return true; }

    virtual void sizeChanged() {}
    virtual void positionChanged() {}
    virtual void visibilityChanged(bool /*visible*/) {}
    virtual void resetGeometry();
    virtual void setName(const char* name);
    virtual const std::string& name() const { return _name; }
    virtual const ZGUIBase* parent() const = 0;
    virtual ZGUIBase* parent() = 0;
    virtual void invalidateRect(const ZRect& r) = 0;
    // invalidateRect, then the window repaints what is invalid.
    virtual void redrawRect(const ZRect& r) = 0;
    virtual void setSize(const ZSize& s);
    virtual void setPosition(const ZPoint& p);
    virtual void setVisible(bool visible);
    virtual void show();
    virtual void hide();
    virtual bool inEditMode() = 0;
    virtual bool defaultMouseSelectable() const { return true; }

    // Applies the alignment against parent without invalidating; true when something changed.
    bool realign(ZGUIBase* parent);
    void setVisibleAndInvalidate(bool visible);
    void invalidateAll();
    // Puts the folder part of every "ResourceName" from this element up to the root in front of
    // name, the outermost first.
    void resolveResourcePath(std::string& name) const;
    void stepActions();
    ZGUIBase* findAncestorOfClass(const char* cls);

    int x() const { return _x; }
    int y() const { return _y; }
    int width() const { return _width; }
    int height() const { return _height; }
    ZPoint position() const { return ZPoint(_x, _y); }
    ZSize size() const { return ZSize(_width, _height); }
    // The whole element in its own coordinates.
    ZRect bounds() const { return ZRect(0, 0, _width - 1, _height - 1); }
    // The element's rectangle in its parent's coordinates.
    ZRect frame() const { return ZRect(_x, _y, _x + _width - 1, _y + _height - 1); }
    bool isVisible() const { return _visible; }
    bool isSelectable() const { return _selectable; }
    bool isMouseSelectable() const { return _mouseSelectable; }
    bool clipNext() const { return _clipNext; }
    void setSelectable(bool v) { _selectable = v; }
    void setMouseSelectable(bool v) { _mouseSelectable = v; }
    void setClipNext(bool v) { _clipNext = v; }
    const std::string& resourceName() const { return _resourceName; }
    ZAlignment& alignment() { return _alignment; }
    const ZAlignment& alignment() const { return _alignment; }
    void addAction(ZAction* action);

protected:
    // The window's edit-mode flag and its repaint of what is invalid.
    static bool windowInEditMode(const ZWindow* window);
    static void updateWindow(ZWindow* window);

    ZAlignment _alignment;
    std::string _name;
    std::string _resourceName;
    int _width = 0;
    int _height = 0;
    int _x = 0;
    int _y = 0;
    CPAutoPtrArray<ZAction> _actions;
    CPTimer _actionTimer;
    bool _visible = true;
    bool _selectable = true;
    bool _mouseSelectable = true;
    bool _clipNext = false;

private:
    // Reads the document named by _resourceName into this element.
    void loadResource();
    static void onActionTimer(void* context, void* argument);
    static void readPosition(XML::Element& element, void* self);
    static void readSize(XML::Element& element, void* self);
    static void readAlignment(XML::Element& element, void* self);
};
