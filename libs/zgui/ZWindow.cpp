/*
 * Joins an element tree to an OS window: it paints the tree into a back buffer and turns OS mouse
 * and key calls into element events. Invalidated areas collect in a linked list, which onPaint
 * merges and paints before it blits the bitmap. A press chooses the focus through setFocus and
 * records who is owed the up event, while moves without a drag update the hovered element.
 * Hovered, focused and waiting elements are held by counted references, and event methods take
 * further ones because a handler may drop the window or the receiver.
 */
#include "ZWindow.h"

#include "CPAssert.h"
#include "CPBinaryInputStream.h"
#include "CPMempool.h"
#include "CPResources.h"
#include "ZBlitMode.h"
#include "ZCtrlToolTip.h"
#include "ZDrawContext.h"

#include <algorithm>
#include <cstring>

namespace {

// The OS window that an element's tree shows in, null when it has none.
CPWidget* osParentOf(ZCtrlBase* parent) {
    // The cast moves the pointer to the CPWidget base and keeps null as null.
    return parent ? static_cast<CPWidget*>(parent->findWindow()) : nullptr;
}

// A mouse record for receiver built from the OS record.
ZMouseEvent eventFor(const CPMouseEvent& e, const ZCtrlBase* receiver) {
    return ZMouseEvent(e, receiver);
}

} // namespace

ZWindow::ZWindow(ZCtrlBase* parent, const char* name, bool childWindow)
    : ZCtrlBase(parent, name), CPWidget(osParentOf(parent), childWindow) {}

ZWindow::~ZWindow() {
    // The slots are emptied before anything is released, so code run by a release finds no pointer
    // to an element that is going away.
    ZCtrlBase* hovered = _hovered;
    ZCtrlBase* focus = _focus;
    ZCtrlBase* waiting = _waitingForUpEvent.control;
    _hovered = _focus = _waitingForUpEvent.control = nullptr;
    ZGUIObject::release(hovered);
    ZGUIObject::release(focus);
    ZGUIObject::release(waiting);
    releaseDirtyRects();
}

ZCtrlBase* ZWindow::clone() const {
    // A window cannot be cloned; callers get null if execution continues past the assertion.
    CP_ASSERT(false, "false", "ZWindow");
    return nullptr;
}

// ---- geometry ----

void ZWindow::loaded() {
    // Both values are copied before setSize, whose realignment of the parent could move the
    // window. Passing them through the setters brings the OS window and the back buffer in line.
    const ZSize s = size();
    const ZPoint p = position();
    setSize(s);
    setPosition(p);
}

void ZWindow::resetGeometry() {
    ZCtrlBase::resetGeometry();
    // Hover and focus are dropped silently here, with no mouseLeave or focusLost call.
    zguiAssignReference(_hovered, nullptr);
    zguiAssignReference(_focus, nullptr);
    _editMode = false;
    mergeDirtyRects();
}

void ZWindow::resizeBackBuffer() {
    // The old picture is not carried over, so a caller has to have the whole window painted again.
    CPBitmap bitmap;
    bitmap.resize(_width, _height);
    _backBuffer.setBitmap(bitmap);
}

void ZWindow::setSize(const ZSize& s) {
    _width = s.width;
    _height = s.height;
    sizeChanged();
    const int wh[2] = {_width, _height};
    // The qualified call matters: a plain setSize(wh) would pick ZWindow's own array overload and
    // recurse without end.
    CPWidget::setSize(wh);
    resizeBackBuffer();
    if (ZCtrlBase* p = parentElement())
        p->realignSubtree();
    // Comes after the back buffer has its new size, since all of it needs painting now.
    invalidateRect(whole());
    const int all[4] = {0, 0, _width, _height};
    CPWidget::invalidateRect(all);
}

void ZWindow::setSize(const int wh[2]) {
    setSize(ZSize(wh[0], wh[1]));
}

void ZWindow::setPosition(const ZPoint& p) {
    _x = p.x;
    _y = p.y;
    positionChanged();
    const int xy[2] = {_x, _y};
    CPWidget::setPosition(xy);
}

void ZWindow::setPosition(const int xy[2]) {
    setPosition(ZPoint(xy[0], xy[1]));
}

void ZWindow::show() {
    CPWidget::show();
    _visible = true;
    visibilityChanged(true);
}

void ZWindow::hide() {
    // The focus is given up before the window disappears, so the focused element still gets any
    // pending up event and its focusLost call.
    if (setFocus(nullptr))
        emitFocusChanged();
    CPWidget::hide();
    _visible = false;
    visibilityChanged(false);
}

void ZWindow::update() {
    // Adds no dirty rectangle, so elements are not marked for painting by this call.
    const int all[4] = {0, 0, _width, _height};
    CPWidget::redrawRect(all);
}

// ---- dirty rectangles and painting ----

void ZWindow::addDirtyRect(const ZRect& r) {
    ZRect clipped = r.intersected(whole());
    if (clipped.isEmpty())
        return;
    // Without an OS window nothing paints: one rectangle of the whole window stands for all.
    if (osWindow() == 0) {
        // Otherwise the list would grow with each call, as no paint would come to empty it.
        releaseDirtyRects();
        clipped = whole();
    }
    auto* node = cpAllocRectNode<ZDirtyRect>();
    if (!node)
        return;
    node->left = clipped.left;
    node->top = clipped.top;
    node->right = clipped.right;
    node->bottom = clipped.bottom;
    // Appending keeps the rectangles in the order they were added; head and tail are either both
    // null or both set.
    if (_dirtyTail)
        _dirtyTail->next = node;
    else
        _dirtyHead = node;
    _dirtyTail = node;
}

void ZWindow::invalidateRect(const ZRect& r) {
    if (r.isEmpty())
        return;
    addDirtyRect(r);
    // ZRect includes its right and bottom edges while the OS rectangle ends one past them: columns
    // 0 to 99 are passed as 0 and 100.
    const int rect[4] = {r.left, r.top, r.right + 1, r.bottom + 1};
    CPWidget::invalidateRect(rect);
}

void ZWindow::redrawRect(const ZRect& r) {
    addDirtyRect(r);
    const int rect[4] = {r.left, r.top, r.right + 1, r.bottom + 1};
    CPWidget::redrawRect(rect);
}

std::vector<ZRect> ZWindow::dirtyRects() const {
    std::vector<ZRect> out;
    for (const ZDirtyRect* n = _dirtyHead; n; n = n->next)
        out.emplace_back(n->left, n->top, n->right, n->bottom);
    return out;
}

void ZWindow::releaseDirtyRects() {
    cpReleaseNodeList(cpRectNodePool(), _dirtyHead);
    _dirtyHead = _dirtyTail = nullptr;
}

void ZWindow::mergeDirtyRects() {
    for (ZDirtyRect* a = _dirtyHead; a; a = a->next) {
        // Trails b as its predecessor in the list, which is needed to unlink b.
        ZDirtyRect* before = a;
        ZDirtyRect* b = a->next;
        while (b) {
            ZDirtyRect* next = b->next;
            // When a lies inside the later b, a takes over b's bounds and b is freed. With a =
            // (10,10,20,20) and b = (0,0,50,50), one node (0,0,50,50) remains in a's place.
            if (a->left >= b->left && a->right <= b->right && a->top >= b->top && a->bottom <= b->bottom) {
                a->left = b->left;
                a->top = b->top;
                a->right = b->right;
                a->bottom = b->bottom;
                before->next = next;
                // If the last node goes, the tail must step back, or the next append would write
                // to a freed node.
                if (_dirtyTail == b)
                    _dirtyTail = before;
                cpRectNodePool().free(b);
            } else {
                before = b;
            }
            b = next;
        }
    }
}

void ZWindow::paintDirtyRects() {
    if (!_dirtyHead)
        return;
    mergeDirtyRects();
    // The list is taken over first: what the paint invalidates goes into a new list for the next
    // paint.
    ZDirtyRect* head = _dirtyHead;
    _dirtyHead = _dirtyTail = nullptr;
    // Keeps the window alive until the end, even if painting drops its last other reference.
    addRef();
    for (ZDirtyRect* n = head; n; n = n->next) {
        ZDrawContext dirty(&_backBuffer, ZRect(n->left, n->top, n->right, n->bottom));
        ZDrawContext own(dirty, ZRect(0, 0, CPWidget::width() - 1, CPWidget::height() - 1));
        paint(own);
    }
    cpReleaseNodeList(cpRectNodePool(), head);
    // Painting invalidated something, so the OS is asked for another paint to handle the new list.
    if (_dirtyHead) {
        const ZRect r = whole();
        const int rect[4] = {r.left, r.top, r.right + 1, r.bottom + 1};
        CPWidget::invalidateRect(rect);
    }
    release();
}

void ZWindow::onPaint(CPPaintContext& context) {
    paintDirtyRects();
    // The whole bitmap is copied even with no dirty rectangles, so uncovering the window needs no
    // element to paint.
    context.blit(*_backBuffer.bitmap());
}

void ZWindow::executeBlit(CPImage& target, ZBlitRequest& request) {
    ZDrawContext::executeBlit(&target, request);
}

// ---- focus ----

void ZWindow::emitFocusChanged() {
    ZWindow* self = this;
    _focusChangedSignalOfWindow.emit(self);
}

// Returns true when the focus changed or, if it stayed, when its hit graphic did. Moving from B to
// A sends B any pending up event, then B's focusLost(A), A's focusGained(B) and focusChanged(B,
// A). The old element is kept referenced throughout, since the slot gives up its own reference
// midway.
bool ZWindow::setFocus(ZCtrlBase* control) {
    ZCtrlBase* old = _focus;
    if (old)
        old->addRef();
    // Read before the up event, whose handler may change it; the comparison at the end relies on
    // this earlier value.
    ZGraphicBase* oldHit = old ? old->hitGraphic() : nullptr;
    if (ZCtrlBase* waiting = _waitingForUpEvent.control) {
        // The slot is empty before the up event goes out, so that its handler may press again.
        const int buttons = _waitingForUpEvent.buttons;
        _waitingForUpEvent.control = nullptr;
        _waitingForUpEvent.buttons = 0;
        // There is no real mouse position for this event, so it carries -1, -1. If both buttons
        // are recorded, only the left one is reported.
        ZMouseEvent up(buttons, -1, -1);
        if (buttons & kButtonLeft)
            waiting->mouseUp(up);
        else if (buttons & kButtonRight)
            waiting->rightMouseUp(up);
        // The slot's reference passed to the local pointer, so it is released here.
        ZGUIObject::release(waiting);
    }
    if (_focus != old) {
        // A handler moved the focus meanwhile: that focus stands.
        bool changed = _focus != old;
        ZGUIObject::release(old);
        return changed;
    }
    zguiAssignReference(_focus, control);
    bool result = false;
    if (control != old) {
        result = true;
        if (old) {
            old->focusLost(control);
        }
        // Checked again after each call, because a handler may have moved the focus; an element
        // that lost it meanwhile must not be told it gained it.
        if (_focus == control && control)
            control->focusGained(old);
        if (_focus == control)
            focusChanged(old, control);
    } else {
        result = (control ? control->hitGraphic() : nullptr) != oldHit;
    }
    ZGUIObject::release(old);
    return result;
}

void ZWindow::onKillFocus() {
    if (setFocus(nullptr))
        emitFocusChanged();
}

// ---- mouse and keys ----

int ZWindow::buttonDown(const CPMouseEvent& e, bool right, bool doubleClick) {
    addRef();
    ZCtrlBase* target = controlAt(ZPoint(e.x, e.y), true);
    // The window is not its own focus: it would hold a reference to itself. A press on bare window
    // clears the focus instead.
    if (target == this)
        target = nullptr;
    if (setFocus(target))
        emitFocusChanged();
    CP_ASSERT(_waitingForUpEvent.control == nullptr, "_waitingForUpEvent._pLast==NULL", "ZWindow");
    // Taken from _focus and not from target, since a handler run by setFocus may have moved the
    // focus on.
    if (ZCtrlBase* focus = _focus) {
        focus->addRef();
        // Recorded before the handler runs, so that if it moves the focus, setFocus can still
        // deliver the up event.
        zguiAssignReference(_waitingForUpEvent.control, focus);
        _waitingForUpEvent.buttons = e.buttons;
        ZMouseEvent local = eventFor(e, focus);
        if (doubleClick)
            right ? focus->rightMouseDoubleClick(local) : focus->mouseDoubleClick(local);
        else
            right ? focus->rightMouseDown(local) : focus->mouseDown(local);
        ZGUIObject::release(focus);
    } else {
        // With no focus the window handles the press itself. A plain left press calls nothing;
        // storing _lastDown below is enough for onMouseMove to drag the window.
        ZMouseEvent local(e);
        if (doubleClick)
            right ? rightMouseDoubleClick(local) : mouseDoubleClick(local);
        else if (right)
            rightMouseDown(local);
    }
    if (!doubleClick)
        _lastDown = ZPoint(e.x, e.y);
    release();
    return 1;
}

int ZWindow::buttonUp(const CPMouseEvent& e, bool right) {
    addRef();
    if (ZCtrlBase* focus = _focus) {
        focus->addRef();
        ZMouseEvent local = eventFor(e, focus);
        right ? focus->rightMouseUp(local) : focus->mouseUp(local);
        ZGUIObject::release(focus);
    } else {
        ZMouseEvent local(e);
        right ? rightMouseUp(local) : mouseUp(local);
    }
    // The up event has been delivered; a slot left filled would make the next setFocus send a
    // second one.
    zguiAssignReference(_waitingForUpEvent.control, nullptr);
    _waitingForUpEvent.buttons = 0;
    release();
    return 1;
}

int ZWindow::onLButtonDown(const CPMouseEvent& e) { return buttonDown(e, false, false); }
int ZWindow::onRButtonDown(const CPMouseEvent& e) { return buttonDown(e, true, false); }
int ZWindow::onLButtonDblClk(const CPMouseEvent& e) { return buttonDown(e, false, true); }
int ZWindow::onRButtonDblClk(const CPMouseEvent& e) { return buttonDown(e, true, true); }
int ZWindow::onLButtonUp(const CPMouseEvent& e) { return buttonUp(e, false); }
int ZWindow::onRButtonUp(const CPMouseEvent& e) { return buttonUp(e, true); }

void ZWindow::updateHover(const CPMouseEvent& e) {
    ZCtrlBase* h = hitTest(ZPoint(e.x, e.y));
    // The window is no hover target of its own (it would hold a reference to itself).
    if (h == this)
        h = nullptr;
    // Both elements are referenced before any handler runs, as mouseLeave or mouseEnter may remove
    // either from the tree.
    if (h)
        h->addRef();
    ZCtrlBase* previous = _hovered;
    if (previous)
        previous->addRef();
    if (previous && previous != h) {
        ZMouseEvent local = eventFor(e, previous);
        previous->mouseLeave(local);
    }
    if (h) {
        ZMouseEvent local = eventFor(e, h);
        if (h != previous)
            h->mouseEnter(local);
        else
            h->mouseHover(local);
    }
    // Assigned after the handlers, so during them _hovered still names the previous element.
    zguiAssignReference(_hovered, h);
    ZGUIObject::release(previous);
    ZGUIObject::release(h);
}

int ZWindow::onMouseMove(const CPMouseEvent& e) {
    addRef();
    if (e.buttons & kButtonLeft) {
        if (ZCtrlBase* focus = _focus) {
            focus->addRef();
            ZMouseEvent local = eventFor(e, focus);
            focus->mouseMove(local);
            ZGUIObject::release(focus);
        } else if (isMouseSelectable()) {
            // Event positions are relative to the window. At x 100, pressed at 10 and now at 15,
            // it moves to 105, which puts the mouse back over 10, so _lastDown stays valid.
            setPosition(ZPoint(_x + e.x - _lastDown.x, _y + e.y - _lastDown.y));
        }
    } else if ((e.buttons & kButtonRight) && _focus) {
        // As in a left drag, the focused element gets the move wherever the mouse is, and hover is
        // not updated.
        ZCtrlBase* focus = _focus;
        focus->addRef();
        ZMouseEvent local = eventFor(e, focus);
        focus->mouseMove(local);
        ZGUIObject::release(focus);
    } else {
        updateHover(e);
        if (auto* tip = dynamic_cast<ZCtrlToolTip*>(childOfClass("ZCtrlToolTip"))) {
            tip->addRef();
            tip->trackMouse(this, ZMouseEvent(e));
            tip->release();
        }
    }
    release();
    return 1;
}

int ZWindow::onMouseWheel(const CPMouseEvent& e) {
    addRef();
    // The wheel follows the mouse, not the focus; keys below go to the focused element. Both fall
    // back to the window.
    ZCtrlBase* receiver = _hovered ? _hovered : this;
    receiver->addRef();
    ZWheelEvent wheel(e, receiver);
    receiver->mouseWheel(wheel);
    receiver->release();
    release();
    return 1;
}

int ZWindow::onKeyDown(const CPKeyEvent& e) {
    addRef();
    ZCtrlBase* receiver = _focus ? _focus : this;
    receiver->addRef();
    ZKeyEvent key(e);
    // The receiver's answer is kept until the references are released, then returned to the
    // caller.
    const int answer = receiver->keyDown(key);
    receiver->release();
    release();
    return answer;
}

// ---- layouts ----

void ZWindow::clear() {
    if (auto* tip = dynamic_cast<ZCtrlToolTip*>(childOfClass("ZCtrlToolTip")))
        tip->reset();
    // References go before the base class clears the elements. No mouseLeave, focusLost or up
    // event is sent.
    zguiAssignReference(_hovered, nullptr);
    zguiAssignReference(_focus, nullptr);
    zguiAssignReference(_waitingForUpEvent.control, nullptr);
    _waitingForUpEvent.buttons = 0;
    ZCtrlBase::clear();
}

bool ZWindow::loadLayoutFile(const std::string& path) {
    // Clearing comes first, so a failed load leaves the window without its former layout.
    clear();
    const std::size_t slash = path.rfind('/');
    // The folder keeps its slash: "ui/main/a.xml" splits into "ui/main/" and "a.xml". A path
    // without a slash leaves the resource folder unchanged.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!folder.empty())
        setResourceFolder(folder);
    CPMemBinaryInputStream stream;
    if (!openResource(stream, file))
        return false;
    if (!loadFromStream(stream))
        return false;
    redrawRect(whole());
    return true;
}

void ZWindow::setRegion(int id, const ZRect& r) {
    // An existing id has its rectangle replaced, which keeps ids unique in the list.
    for (Region& region : _regions) {
        if (region.id == id) {
            region.rect = r;
            return;
        }
    }
    _regions.push_back(Region{r, id});
}

void ZWindow::removeRegion(int id) {
    for (auto it = _regions.begin(); it != _regions.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, so the loop must end here; ids are unique, so
            // there is no second match. An unknown id changes nothing.
            _regions.erase(it);
            return;
        }
    }
}
