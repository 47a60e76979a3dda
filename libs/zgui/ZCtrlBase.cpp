/*
 * Gives a control its two layers, a container of graphics and a list of child controls, and
 * carries loading, aligning, painting, hit tests, events and focus through both. The graphics lie
 * beneath the children and also define where the control can be hit. Mouse and key events that a
 * control does not handle climb to its parent with coordinates converted on the way. Positions are
 * relative to the parent, and offsetInWindow is the basis for converting them to window
 * coordinates. The graphic last hit is held by a counted reference that controlAt replaces.
 */
#include "ZCtrlBase.h"

#include "CPAssert.h"
#include "CPWidget.h"
#include "ZDrawContext.h"
#include "ZWindow.h"

// px and py are window coordinates, and the local ones are relative to the receiver: (120, 50) for
// a receiver at (100, 40) gives (20, 10). Without a receiver the values of the delegated
// constructor stay.
ZMouseEvent::ZMouseEvent(int32_t b, int px, int py, const ZCtrlBase* receiver) : ZMouseEvent(b, px, py) {
    if (receiver) {
        const ZPoint offset = receiver->offsetInWindow();
        localX = px - offset.x;
        localY = py - offset.y;
    }
}

ZWheelEvent::ZWheelEvent(int32_t b, int px, int py, int d, const ZCtrlBase* receiver) : ZWheelEvent(b, px, py, d) {
    if (receiver) {
        const ZPoint offset = receiver->offsetInWindow();
        localX = px - offset.x;
        localY = py - offset.y;
    }
}

ZMouseEvent::ZMouseEvent(const CPMouseEvent& os) : ZMouseEvent(os.buttons, os.x, os.y) {}

ZMouseEvent::ZMouseEvent(const CPMouseEvent& os, const ZCtrlBase* receiver)
    : ZMouseEvent(os.buttons, os.x, os.y, receiver) {}

ZWheelEvent::ZWheelEvent(const CPMouseEvent& os) : ZWheelEvent(os.buttons, os.x, os.y, os.wheelSteps) {}

ZWheelEvent::ZWheelEvent(const CPMouseEvent& os, const ZCtrlBase* receiver)
    : ZWheelEvent(os.buttons, os.x, os.y, os.wheelSteps, receiver) {}

ZKeyEvent::ZKeyEvent(const CPKeyEvent& os) : modifiers(os.modifiers), key(os.key) {}

// The parent gets the control here, before the constructor of a derived class has run.
ZCtrlBase::ZCtrlBase(ZCtrlBase* parent, const char* name) : ZTGUIBase<ZCtrlBase>(parent, name), _graphics(this) {
    if (parent)
        parent->appendChild(this);
}

// The copied graphics must be told their new owner. Tool tip, signal connections and hit graphic
// are not taken over, unlike in the assignment.
ZCtrlBase::ZCtrlBase(const ZCtrlBase& other) : ZTGUIBase<ZCtrlBase>(other), _graphics(other._graphics) {
    _graphics.setOwner(this);
}

ZCtrlBase& ZCtrlBase::operator=(const ZCtrlBase& other) {
    // Without this test the control would release its own graphics before copying them.
    if (this == &other)
        return *this;
    ZTGUIBase<ZCtrlBase>::operator=(other);
    _graphics.releaseChildren();
    ZGraphicContainer copy(other._graphics);
    // Assigns just the base settings of the container. The children are moved over one at a time
    // below, taken out of the temporary first so that it no longer holds them when it is
    // destroyed.
    static_cast<ZGUIBase&>(_graphics) = copy;
    while (copy.childCount() > 0) {
        ZGraphicBase* child = copy.child(0);
        copy.takeChild(child);
        _graphics.appendChild(child);
    }
    _toolTip = other._toolTip;
    _focusLostSignal.assignConnections(other._focusLostSignal);
    _focusGainedSignal.assignConnections(other._focusGainedSignal);
    _focusChangedSignal.assignConnections(other._focusChangedSignal);
    // The new reference comes before the release, since both controls may hold the same graphic.
    if (other._hitGraphic)
        other._hitGraphic->addRef();
    ZGUIObject::release(_hitGraphic);
    _hitGraphic = other._hitGraphic;
    return *this;
}

ZCtrlBase::~ZCtrlBase() {
    clear();
}

// Lets go of the hit graphic before the graphics themselves. The member is emptied first, so that
// code run by a release finds no stale pointer.
void ZCtrlBase::clear() {
    ZGraphicBase* hit = _hitGraphic;
    _hitGraphic = nullptr;
    ZGUIObject::release(hit);
    releaseChildren();
    _graphics.releaseChildren();
}

// Receivers get the address of a local variable, valid only until emit returns; they may copy the
// pointer in it but not keep the address.
void ZCtrlBase::emitWithSelf(CPSignal& signal) {
    ZCtrlBase* self = this;
    signal.emit(&self);
}

void ZCtrlBase::finishLoad() {
    ZTGUIBase<ZCtrlBase>::finishLoad();
    _graphics.finishLoad();
}

// Offers the child to the control list first, then to the graphics, then to the tool tip. False
// means that none of them took it.
bool ZCtrlBase::addChild(XML::Element& element, ZGUIObject* child) {
    if (ZTGUIBase<ZCtrlBase>::addChild(element, child))
        return true;
    if (dynamic_cast<ZGraphicBase*>(child))
        return _graphics.addChild(element, child);
    if (dynamic_cast<ZToolTipInfo*>(child)) {
        // Read into the control's own record; the created one is deleted here, once.
        delete child;
        _toolTip.readObject(element);
        return true;
    }
    return false;
}

void ZCtrlBase::writeChildren(XML::Writer& writer) {
    ZTGUIBase<ZCtrlBase>::writeChildren(writer);
    for (ZGraphicBase* graphic : _graphics.children())
        graphic->writeObject(writer);
    _toolTip.writeObject(writer);
}

void ZCtrlBase::sizeChanged() {
    ZTGUIBase<ZCtrlBase>::sizeChanged();
    _graphics.realign(this);
}

// The shape of a control is that of its graphics: a point that misses them misses the control.
ZCtrlBase* ZCtrlBase::hitSelf(const ZPoint& p) {
    if (!_visible || !_graphics.hitSelf(p))
        return nullptr;
    return this;
}

void ZCtrlBase::realignChildren() {
    ZTGUIBase<ZCtrlBase>::realignChildren();
    _graphics.realign(this);
}

// The container is aligned to the control before its contents are, as they depend on its size.
void ZCtrlBase::realignSubtree() {
    ZTGUIBase<ZCtrlBase>::realignSubtree();
    _graphics.realign(this);
    _graphics.realignSubtree();
}

// The graphics are painted first, in a context narrowed to their frame, and the children over them
// in the control's own context. If that frame is clipped away entirely, the children are skipped
// as well.
void ZCtrlBase::paint(ZDrawContext& dc) {
    ZDrawContext context(dc, _graphics.frame());
    if (context.clipIsEmpty())
        return;
    _graphics.paint(context);
    paintChildren(dc);
}

void ZCtrlBase::paintChildren(ZDrawContext& dc) {
    ZTChildWalk<ZCtrlBase> walk(_children);
    for (ZCtrlBase* child : walk) {
        // The parent is checked again because painting an earlier child may have moved this one
        // elsewhere.
        if (!child->isVisible() || child->parentElement() != this)
            continue;
        ZDrawContext childContext(dc, child->frame());
        if (!childContext.clipIsEmpty())
            child->paint(childContext);
    }
}

// Finds the deepest control at p, given in this control's coordinates, and records the graphic hit
// in each control it passes through. Children are searched only where this control's own graphics
// are hit.
ZCtrlBase* ZCtrlBase::controlAt(const ZPoint& p, bool mouseOnly) {
    // The previous hit graphic is let go first; the slot is empty before it is released.
    ZGraphicBase* previous = _hitGraphic;
    _hitGraphic = nullptr;
    if (previous) {
        CP_ASSERT(previous->refCount() > 0, "_ref>0", "ZGraphicBase");
        previous->release();
    }
    if (!_visible)
        return nullptr;
    ZGraphicBase* hit = _graphics.hitSelf(p);
    if (!hit)
        return nullptr;
    // The reference keeps the graphic alive for as long as the slot names it.
    hit->addRef();
    _hitGraphic = hit;
    // A control the mouse cannot select is no result itself, but its children still may be.
    ZCtrlBase* candidate = mouseOnly && !_mouseSelectable ? nullptr : this;
    ZTChildWalk<ZCtrlBase> walk(_children);
    // Runs backwards because later children are painted on top. For p = (30, 20) a child at (10,
    // 5) is asked about (20, 15).
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        ZCtrlBase* child = *it;
        if (ZCtrlBase* found = child->controlAt(p - child->position(), mouseOnly))
            return found;
    }
    return candidate;
}

namespace {

// Builds a new event for the parent, so changes made by its handler do not reach e. The member
// pointer calls virtually, so an override in the parent's class runs; the climb ends at a control
// without a parent.
template <class E> void passToParent(ZCtrlBase* parent, const E& e, void (ZCtrlBase::*handler)(E&)) {
    if (!parent)
        return;
    E forParent(e, parent);
    (parent->*handler)(forParent);
}

} // namespace

// This and the handlers below only pass the event up. An override that does not call its base
// version stops it there.
void ZCtrlBase::mouseMove(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::mouseMove);
}
void ZCtrlBase::mouseDown(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::mouseDown);
}
void ZCtrlBase::mouseDoubleClick(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::mouseDoubleClick);
}
void ZCtrlBase::rightMouseDown(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::rightMouseDown);
}
void ZCtrlBase::rightMouseDoubleClick(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::rightMouseDoubleClick);
}
void ZCtrlBase::mouseUp(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::mouseUp);
}
void ZCtrlBase::rightMouseUp(ZMouseEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::rightMouseUp);
}
void ZCtrlBase::mouseWheel(ZWheelEvent& e) {
    passToParent(parentElement(), e, &ZCtrlBase::mouseWheel);
}

// On false, out is left untouched.
bool ZCtrlBase::toolTipText(const ZMouseEvent&, ZToolTipInfo& out) {
    if (_toolTip.text().empty())
        return false;
    out = _toolTip;
    return true;
}

// The parent works on a copy and its result is handed back unchanged; 0 comes from the top when no
// override answered.
int ZCtrlBase::keyDown(ZKeyEvent& e) {
    ZCtrlBase* parent = parentElement();
    if (!parent)
        return 0;
    ZKeyEvent copy = e;
    return parent->keyDown(copy);
}

int ZCtrlBase::keyUp(ZKeyEvent& e) {
    ZCtrlBase* parent = parentElement();
    if (!parent)
        return 0;
    ZKeyEvent copy = e;
    return parent->keyUp(copy);
}

void ZCtrlBase::focusLost(ZCtrlBase*) {
    emitWithSelf(_focusLostSignal);
}

void ZCtrlBase::focusGained(ZCtrlBase*) {
    emitWithSelf(_focusGainedSignal);
}

void ZCtrlBase::focusChanged(ZCtrlBase* oldFocus, ZCtrlBase* newFocus) {
    {
        // Children are told before the control emits its own signal. The block ends the walk
        // first, so it is no longer open while receivers run.
        ZTChildWalk<ZCtrlBase> walk(_children);
        for (ZCtrlBase* child : walk)
            child->focusChanged(oldFocus, newFocus);
    }
    emitWithSelf(_focusChangedSignal);
}

void ZCtrlBase::takeFocus() {
    // The window above this control moves its focus here; a control outside a window has none.
    ZCtrlBase* parent = parentElement();
    if (ZWindow* w = parent ? parent->findWindow() : nullptr)
        w->setFocus(this);
}

// Adds up positions until it meets a control that has a window, whose own position is not counted.
// A control at (10, 5) in a panel at (100, 40) gives (110, 45).
ZPoint ZCtrlBase::offsetInWindow() const {
    ZPoint offset;
    for (const ZCtrlBase* c = this; c && !c->window(); c = c->parentElement())
        offset = offset + c->position();
    return offset;
}

ZRect ZCtrlBase::windowRect() const {
    ZRect r = bounds();
    toWindowRect(r);
    return r;
}

void ZCtrlBase::toWindowRect(ZRect& r) const {
    const ZPoint offset = offsetInWindow();
    r.offset(offset.x, offset.y);
}

void ZCtrlBase::toWindow(ZPoint& p) const {
    p = p + offsetInWindow();
}

void ZCtrlBase::fromWindow(ZPoint& p) const {
    p = p - offsetInWindow();
}

// For points such as a position, which are relative to the parent. Without a parent p stays as it
// is.
void ZCtrlBase::parentFromWindow(ZPoint& p) const {
    if (const ZCtrlBase* parent = parentElement())
        parent->fromWindow(p);
}

void ZCtrlBase::parentToWindow(ZPoint& p) const {
    if (const ZCtrlBase* parent = parentElement())
        parent->toWindow(p);
}

// Searches depth first, own graphics before those of the children, so the first match in child
// order wins where names repeat.
ZGraphicBase* ZCtrlBase::findGraphic(const std::string& name) {
    if (ZGraphicBase* g = _graphics.findChildByName(name))
        return g;
    for (ZCtrlBase* child : _children)
        if (ZGraphicBase* g = child->findGraphic(name))
            return g;
    return nullptr;
}

void ZCtrlBase::exportAllImages(const std::string& folder) {
    for (ZGraphicBase* g : _graphics.children())
        g->exportImages(folder);
    for (ZCtrlBase* child : _children)
        child->exportAllImages(folder);
}

// The control's own graphics take precedence over its children here, the reverse of controlAt.
ZGraphicBase* ZCtrlBase::graphicUnder(const ZPoint& p) {
    ZCtrlBase* control = hitSelf(p) ? this : hitTest(p);
    if (!control)
        return nullptr;
    ZPoint local = p;
    if (control != this) {
        // p into the found control's coordinates.
        for (const ZCtrlBase* c = control; c && c != this; c = c->parentElement())
            local = local - c->position();
    }
    // By now the positions between the found control and this one have been subtracted, so the
    // point fits that control's graphics.
    return control->graphics().hitTest(local);
}
