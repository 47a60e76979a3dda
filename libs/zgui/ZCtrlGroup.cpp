/*
 * Runs a container of child controls that can take its size from them and scroll a content pane. A
 * change in a child enters through childChanged(), which refits the group, gives the scrollbars
 * their new extents and passes the same child on to the parent. Scrolling runs the other way: the
 * wheel and ensureVisible() act on the vertical bar, and a bar's position signal comes back to
 * onScrollPosition(), which moves the pane. Those signals are connected in loaded(), so until it
 * has run a moving bar does not move the pane.
 */
#include "ZCtrlGroup.h"

#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZCtrlScrollbar.h"
#include "ZDrawContext.h"

#include <climits>
#include <strings.h>

namespace {

int clampToInt(long long value) {
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

ZCtrlGroup::ZCtrlGroup(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {
    _mouseSelectable = false;
}

// The scrollbar slots are left at their null defaults: copying the pointers would make the
// destructor release references the copy never took.
ZCtrlGroup::ZCtrlGroup(const ZCtrlGroup& other) : ZCtrlBase(other), _autoSize(other._autoSize) {}

ZCtrlGroup::~ZCtrlGroup() {
    follow<ZCtrlScrollbar>(_followedH, nullptr, &ZCtrlScrollbar::positionChangedSignal, nullptr);
    follow<ZCtrlScrollbar>(_followedV, nullptr, &ZCtrlScrollbar::positionChangedSignal, nullptr);
}

void ZCtrlGroup::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    const char* text = element.getString("AutoSize", nullptr);
    if (!text)
        return;
    // Case is ignored, so the capitalised names from writeAttributes() read back. Any other text
    // leaves the bits as they were.
    if (strcasecmp(text, "both") == 0)
        _autoSize = kAutoSizeBoth;
    else if (strcasecmp(text, "vertical") == 0)
        _autoSize = kAutoSizeVertical;
    else if (strcasecmp(text, "horizontal") == 0)
        _autoSize = kAutoSizeHorizontal;
}

void ZCtrlGroup::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    static const char* const kNames[] = {nullptr, "Vertical", "Horizontal", "Both"};
    // The mask keeps the index within 0 to 3, and entry 0 is null, so a group without auto-sizing
    // writes no attribute.
    if (const char* text = kNames[_autoSize & kAutoSizeBoth])
        writer.writeAttribute("AutoSize", text);
}

ZCtrlBase* ZCtrlGroup::firstInSubtree(const ZCtrlBase* root, const char* cls) {
    for (ZCtrlBase* c : root->children()) {
        if (c->isKindOf(cls))
            return c;
        if (ZCtrlBase* found = firstInSubtree(c, cls))
            return found;
    }
    return nullptr;
}

ZCtrlScrollbar* ZCtrlGroup::horizontalScrollbar() const {
    return dynamic_cast<ZCtrlScrollbar*>(firstInSubtree(this, "ZCtrlHorizontalScrollbar"));
}

ZCtrlScrollbar* ZCtrlGroup::verticalScrollbar() const {
    return dynamic_cast<ZCtrlScrollbar*>(firstInSubtree(this, "ZCtrlVerticalScrollbar"));
}

void ZCtrlGroup::loaded() {
    ZCtrlBase::loaded();
    // Running this again is harmless to the count: follow() drops the old connection before making
    // the new one, so a bar never ends up connected twice to this group.
    follow(_followedH, horizontalScrollbar(), &ZCtrlScrollbar::positionChangedSignal,
           &ZCtrlGroup::onScrollPosition);
    follow(_followedV, verticalScrollbar(), &ZCtrlScrollbar::positionChangedSignal,
           &ZCtrlGroup::onScrollPosition);
}

void ZCtrlGroup::onScrollPosition(void* context, void* argument) {
    auto* self = static_cast<ZCtrlGroup*>(context);
    auto* bar = dynamic_cast<ZCtrlScrollbar*>(*static_cast<ZCtrlBase**>(argument));
    ZCtrlBase* pane = self->scrollArea();
    if (!bar || !pane)
        return;
    // The pane moves against the bar: position 30 puts it at -30, which brings the content 30
    // further down into view.
    const int offset = -bar->scrollPosition();
    self->addRef();
    if (bar->isVertical())
        pane->setPosition(ZPoint(pane->x(), offset));
    else
        pane->setPosition(ZPoint(offset, pane->y()));
    self->invalidateAll();
    self->release();
}

// Edges are inclusive, so a child at x 10 with width 20 reaches 29 and gives a width of 29 - 0 + 1
// = 30. One at x -5 with width 10 spans -5 to 4 and gives 10. With no children the fitted extent
// is 1. The sums use long long and are clamped only at the end.
void ZCtrlGroup::fitToChildren() {
    // The origin is always part of the union.
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    for (const ZCtrlBase* c : _children) {
        left = c->x() < left ? c->x() : left;
        top = c->y() < top ? c->y() : top;
        const long long r = static_cast<long long>(c->x()) + c->width() - 1;
        const long long b = static_cast<long long>(c->y()) + c->height() - 1;
        right = r > right ? r : right;
        bottom = b > bottom ? b : bottom;
    }
    const int height = (_autoSize & kAutoSizeVertical) ? clampToInt(bottom - top + 1) : _height;
    const int width = (_autoSize & kAutoSizeHorizontal) ? clampToInt(right - left + 1) : _width;
    if (width == _width && height == _height)
        return;
    _fitting = true;
    // Invalidated before and after the resize, so that both the old and the new area are redrawn.
    invalidateAll();
    setSize(ZSize(width, height));
    invalidateAll();
    _fitting = false;
}

void ZCtrlGroup::childChanged(ZCtrlBase* child) {
    // Held until the end, because the calls below reach other controls and members are still used
    // after them.
    addRef();
    if (child != this && _autoSize != kAutoSizeNone && !_fitting)
        fitToChildren();
    // viewport() falls back to the group itself, so port is never null and needs no check.
    ZCtrlBase* port = viewport();
    if (ZCtrlBase* pane = scrollArea()) {
        if (ZCtrlScrollbar* h = horizontalScrollbar()) {
            h->setSizes(pane->width(), port->width());
            h->layoutThumb();
        }
        if (ZCtrlScrollbar* v = verticalScrollbar()) {
            v->setSizes(pane->height(), port->height());
            v->layoutThumb();
        }
    }
    if (ZCtrlBase* p = parentElement())
        p->childChanged(child);
    release();
}

void ZCtrlGroup::paint(ZDrawContext& dc) {
    // The graphics' rectangle limits everything painted below, the child controls included.
    ZDrawContext clipped = dc;
    // Only the copy is narrowed; the caller's context stays as it was for whatever it paints next.
    clipped.narrowClip(_graphics.frame());
    clipped.clipToParent = true;
    ZCtrlBase::paint(clipped);
}

void ZCtrlGroup::mouseWheel(ZWheelEvent& e) {
    ZCtrlScrollbar* v = verticalScrollbar();
    if (!v) {
        ZCtrlBase::mouseWheel(e);
        return;
    }
    // The reference keeps the bar alive while its own handler runs.
    v->addRef();
    ZWheelEvent forBar(e, v);
    v->mouseWheel(forBar);
    v->release();
}

void ZCtrlGroup::ensureVisible(ZRect r, bool alignBottom) {
    addRef();
    if (scrollArea() && r.intersected(bounds()) != r) {
        if (ZCtrlScrollbar* v = verticalScrollbar()) {
            // The amount to scroll by. With a height of 200, a bottom edge at 250 gives 250 - 199
            // = 51, which puts that edge on the last visible line. Otherwise the top is brought to
            // 0: a top of -20 at position 50 leads to position 30.
            const long long edge = alignBottom ? static_cast<long long>(r.bottom) - (_height - 1) : r.top;
            // A bar not laid out yet (position -1) counts from the top.
            const long long current = v->scrollPosition() > 0 ? v->scrollPosition() : 0;
            v->setPosition(clampToInt(current + edge));
            invalidateAll();
        }
    }
    ZCtrlBase* p = parentElement();
    // The climb ends at the first parent that is not a group.
    if (auto* group = p && p->isKindOf("ZCtrlGroup") ? dynamic_cast<ZCtrlGroup*>(p) : nullptr) {
        r.offset(_x, _y);
        group->ensureVisible(r, alignBottom);
    }
    release();
}
