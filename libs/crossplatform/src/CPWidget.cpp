/*
 * Ties widgets to native windows reached through the active backend. windowMap leads from a handle
 * back to its widget, and dirtyMap gathers the areas to repaint. A window is made directly by
 * create or, for a pending widget, on the first show; ownedWindows counts the windows held as
 * owned, and the backend is closed when destroying or forgetting one brings it to 0. redrawRect
 * and cposPaintPending lead to paintNow, whose CPPaintContext takes the dirty area before onPaint
 * runs. The shared maps and counters have no locks.
 */
#include "CPWidget.h"

#include <algorithm>
#include <map>
#include <vector>

#include "os/CPOSBackend.h"
#include "os/CPOSWidgetRegistry.h"

namespace {
// Native window -> widget, for our windows and attached ones. GUI thread only.
std::map<CPWindowHandle, CPWidget*>& windowMap() {
    static std::map<CPWindowHandle, CPWidget*> map;
    return map;
}

// Areas waiting for the next paint, by window.
std::map<CPWindowHandle, CPOSRect>& dirtyMap() {
    static std::map<CPWindowHandle, CPOSRect> map;
    return map;
}

// Each _ownsWindow flag that is set stands for one count here, so the two must change together; a
// missed step would close the backend too early or keep it open.
int ownedWindows = 0;
// The widget that first went through create, or through attach with a window. Its destructor
// clears this, and the next such call may claim it.
CPWidget* first = nullptr;

CPOSWindowBackend* windows() {
    CPOSBackend* backend = cposActiveBackend();
    return backend ? backend->window : nullptr;
}

bool isEmpty(const CPOSRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

CPOSRect rectOf(const int rect[4]) {
    CPOSRect r;
    r.left = rect[0];
    r.top = rect[1];
    r.right = rect[2];
    r.bottom = rect[3];
    return r;
}

// One paint; the widget lives until its handler returns.
void paintNow(CPWidget* widget) {
    // The reference taken here keeps the widget alive if onPaint drops the last other one; the
    // release below may then delete it, so callers must not use the widget afterwards without
    // holding a reference.
    widget->addRef();
    {
        CPPaintContext context(widget);
        widget->onPaint(context);
    }
    widget->release();
}
} // namespace

struct CPWidgetAccess {
    static void forget(CPWidget* widget) { widget->forgetWindow(); }
};

CPOSWidget::~CPOSWidget() {
    // Does nothing after ~CPWidget, which has already destroyed the window and set _window to 0.
    destroyWindow();
}

void CPOSWidget::createWindow(CPWindowHandle parent, unsigned style, const char* /*className*/) {
    if (_window != 0)
        return;
    CPOSBackend* backend = cposOpenBackend();
    if (!backend)
        return;
    const bool child = (style & kStyleChild) != 0;
    // A child window gets parent as its container; a popup gets it as its owner and has no
    // container.
    CPWindowHandle made = backend->window->createWindow(child ? parent : 0, child, child ? 0 : parent);
    if (made == 0) {
        // The backend was opened above, so a failed creation has to close it again unless another
        // owned window still needs it.
        if (ownedWindows == 0)
            cposCloseBackend();
        return;
    }
    ++ownedWindows;
    _window = made;
    _ownsWindow = true;
    windowMap()[made] = static_cast<CPWidget*>(this);
}

void CPOSWidget::destroyWindow() {
    if (_window == 0)
        return;
    auto it = windowMap().find(_window);
    // The entry is erased only if it still names this widget, since attach may have given the same
    // handle to another one. It goes before the native window does, so findWidget no longer leads
    // here during the destruction.
    if (it != windowMap().end() && it->second == static_cast<CPWidget*>(this))
        windowMap().erase(it);
    cposForgetDirty(_window);
    if (_ownsWindow) {
        if (CPOSWindowBackend* w = windows())
            w->destroyWindow(_window);
        if (--ownedWindows == 0)
            cposCloseBackend();
    }
    _window = 0;
    _ownsWindow = false;
}

CPWidget* CPOSWidget::findWidget(CPWindowHandle window) {
    auto it = windowMap().find(window);
    return it == windowMap().end() ? nullptr : it->second;
}

CPWidget* CPOSWidget::firstWidget() {
    return first;
}

int cposOwnedWindowCount() {
    return ownedWindows;
}

// Only records the request; the native window is made later by createPending, which lets setParent
// still change the parent at no cost.
CPWidget::CPWidget(CPWidget* parent, bool child)
    : _pendingCreate(true), _pendingChild(child), _recordFirst(true), _pendingParent(parent) {}

CPWidget::CPWidget() : _pendingCreate(true) {}

CPWidget::~CPWidget() {
    if (first == this)
        first = nullptr;
    destroyWindow();
}

void CPWidget::release() {
    if (--_refCount == 0)
        delete this;
}

// Replaces any window the widget has. Without a parent the result is a popup, whatever child says.
// _owner is kept only for popups, because windowPosition must not add an owner's offset to a
// child's position.
void CPWidget::create(CPWidget* parent, bool child) {
    _pendingCreate = false;
    destroyWindow();
    if (first == nullptr)
        first = this;
    const bool asChild = parent != nullptr && child;
    _owner = asChild ? nullptr : parent;
    createWindow(parent ? parent->window() : 0, asChild ? kStyleChild : kStylePopup, "CPWidget");
}

void CPWidget::attach(CPWindowHandle window, bool owns) {
    _pendingCreate = false;
    destroyWindow();
    _window = window;
    _ownsWindow = owns;
    if (window != 0) {
        if (first == nullptr)
            first = this;
        windowMap()[window] = this;
        // Counted like a window made here, because destroyWindow lowers the count for each owned
        // window.
        if (owns)
            ++ownedWindows;
    }
}

void CPWidget::createPending() {
    if (!_pendingCreate || _window != 0)
        return;
    _pendingCreate = false;
    // With _recordFirst set, creation goes through create, which can also claim first; otherwise a
    // plain popup without an owner is made and first stays as it is.
    if (_recordFirst) {
        create(_pendingParent, _pendingChild);
    } else {
        _owner = nullptr;
        createWindow(0, kStylePopup, "CPWidget");
    }
}

// Does the bookkeeping of destroyWindow without the backend's destroyWindow call, for a native
// window that is already gone.
void CPWidget::forgetWindow() {
    auto it = windowMap().find(_window);
    if (it != windowMap().end() && it->second == this)
        windowMap().erase(it);
    cposForgetDirty(_window);
    if (_ownsWindow && --ownedWindows == 0)
        cposCloseBackend();
    _window = 0;
    _ownsWindow = false;
}

void CPWidget::show() {
    createPending();
    CPOSWindowBackend* w = _window ? windows() : nullptr;
    if (!w)
        return;
    int x = 0;
    int y = 0;
    windowPosition(*w, x, y);
    w->showWindow(_window, x, y, _width, _height);
}

void CPWidget::windowPosition(CPOSWindowBackend& w, int& x, int& y) const {
    x = _x;
    y = _y;
    // A popup's position is relative to its owners.
    for (CPWidget* owner = _owner; owner != nullptr; owner = owner->_owner) {
        CPOSRect r;
        if (owner->window() != 0 && w.screenRect(owner->window(), r)) {
            x += r.left;
            y += r.top;
        }
    }
}

void CPWidget::hide() {
    if (CPOSWindowBackend* w = _window ? windows() : nullptr)
        w->hideWindow(_window);
}

// The position is stored even without a window, so that a later show can use it.
void CPWidget::setPosition(const int xy[2]) {
    _x = xy[0];
    _y = xy[1];
    CPOSWindowBackend* w = _window ? windows() : nullptr;
    if (!w)
        return;
    int x = 0;
    int y = 0;
    windowPosition(*w, x, y);
    w->moveWindow(_window, x, y);
}

void CPWidget::setSize(const int wh[2]) {
    _width = wh[0];
    _height = wh[1];
    if (CPOSWindowBackend* w = _window ? windows() : nullptr)
        w->resizeWindow(_window, _width, _height);
}

void CPWidget::redrawRect(const int rect[4]) {
    if (_window == 0 || !windows())
        return;
    cposAddDirty(this, rectOf(rect));
    // cposAddDirty may have clipped the area away, in which case there is nothing to paint.
    // Otherwise the paint also covers areas left waiting by earlier invalidateRect calls.
    if (dirtyMap().count(_window))
        paintNow(this);
}

void CPWidget::invalidateRect(const int rect[4]) {
    if (_window != 0 && windows())
        cposAddDirty(this, rectOf(rect));
}

void CPWidget::setParent(CPWidget* parent) {
    // Before creation the new parent is just noted, and the window will be asked for as a child.
    if (_pendingCreate && _window == 0) {
        _pendingParent = parent;
        _pendingChild = true;
        return;
    }
    CPOSWindowBackend* w = _window ? windows() : nullptr;
    if (!w || !parent || parent->window() == 0)
        return;
    w->reparentWindow(_window, parent->window(), _x, _y);
    // The window now sits inside its parent, so windowPosition must stop adding the former owner's
    // screen offset.
    _owner = nullptr;
}

void CPWidget::recreate(CPWidget* parent) {
    CPOSWindowBackend* w = _window ? windows() : nullptr;
    if (!w)
        return;
    CPOSRect r;
    if (!w->screenRect(_window, r))
        return;
    // The new window is made before the old one is touched; if this fails, the widget simply keeps
    // its window.
    CPWindowHandle made = w->createWindow(0, false, parent ? parent->window() : 0);
    if (made == 0)
        return;
    ++ownedWindows;
    w->moveWindow(made, r.left, r.top);
    w->resizeWindow(made, r.right - r.left, r.bottom - r.top);
    // The old window goes; the count cannot reach 0 here, so the connection stays.
    CPWindowHandle old = _window;
    windowMap().erase(old);
    cposForgetDirty(old);
    if (_ownsWindow) {
        w->destroyWindow(old);
        --ownedWindows;
    }
    _window = made;
    _ownsWindow = true;
    _owner = parent;
    windowMap()[made] = this;
}

void CPWidget::setFocus() {
    if (CPOSWindowBackend* w = _window ? windows() : nullptr)
        w->setFocus(_window);
}

void CPWidget::focusWindowIfNeeded() {
    CPOSWindowBackend* w = _window ? windows() : nullptr;
    if (w && !w->hasFocus(_window))
        w->setFocus(_window);
}

void CPWidget::onPaint(CPPaintContext&) {}
void CPWidget::onKillFocus() {}
void CPWidget::onSetFocus() {}
int CPWidget::onLButtonDown(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onLButtonDblClk(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onLButtonUp(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onRButtonDown(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onRButtonDblClk(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onRButtonUp(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onMouseMove(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onMouseWheel(const CPMouseEvent&) {
    return 0;
}
int CPWidget::onKeyDown(const CPKeyEvent&) {
    return 0;
}
int CPWidget::onKeyUp(const CPKeyEvent&) {
    return 0;
}

void cposAddDirty(CPWidget* widget, const CPOSRect& rect) {
    if (widget == nullptr || widget->window() == 0)
        return;
    CPOSRect r = rect;
    // Clipping needs a known size; while width or height is 0 the area is taken as given.
    if (widget->width() > 0 && widget->height() > 0) {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, widget->width());
        r.bottom = std::min(r.bottom, widget->height());
    }
    if (isEmpty(r))
        return;
    auto it = dirtyMap().find(widget->window());
    if (it == dirtyMap().end()) {
        dirtyMap()[widget->window()] = r;
        return;
    }
    // One bounding box is kept for each window: 0,0,10,10 and 20,20,30,30 merge into 0,0,30,30, so
    // the gap is repainted too.
    CPOSRect& u = it->second;
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
}

void cposForgetDirty(CPWindowHandle window) {
    dirtyMap().erase(window);
}

void cposPaintPending() {
    // Handles first: a paint may invalidate, create or destroy windows.
    std::vector<CPWindowHandle> pending;
    for (const auto& entry : dirtyMap())
        pending.push_back(entry.first);
    for (CPWindowHandle handle : pending) {
        CPWidget* widget = CPOSWidget::findWidget(handle);
        // Both are looked up again because an earlier paint in this loop may have destroyed the
        // window or already painted it. Areas that a handler adds for a window already passed wait
        // for the next call.
        if (widget == nullptr || dirtyMap().count(handle) == 0) {
            dirtyMap().erase(handle);
            continue;
        }
        paintNow(widget);
    }
}

void cposWindowDestroyed(CPWidget* widget) {
    CPWidgetAccess::forget(widget);
}

CPPaintContext::CPPaintContext(CPWidget* w) : widget(w) {
    if (w == nullptr)
        return;
    // Without a dirty entry the whole widget counts as dirty.
    dirtyRight = w->width();
    dirtyBottom = w->height();
    auto it = dirtyMap().find(w->window());
    if (it != dirtyMap().end()) {
        dirtyLeft = it->second.left;
        dirtyTop = it->second.top;
        dirtyRight = it->second.right;
        dirtyBottom = it->second.bottom;
        // Taken out before onPaint runs, so an area invalidated by the handler makes a new entry
        // and isn't lost when this paint ends.
        dirtyMap().erase(it);
    }
}

CPPaintContext::~CPPaintContext() = default;

void CPPaintContext::blit(const void* pixels, int width, int height) {
    CPOSBackend* backend = cposActiveBackend();
    if (!backend || !widget || widget->window() == 0 || !pixels || width <= 0 || height <= 0)
        return;
    CPOSPixels p;
    p.pixels = static_cast<const std::uint32_t*>(pixels);
    p.width = width;
    p.height = height;
    // The rows are expected without padding, as width 32-bit pixels each.
    p.stride = width;
    backend->paint->blit(widget->window(), p);
}
