/*
 * Converts between a scroll position in content pixels and the thumb's offset in track pixels, for
 * either axis. Mouse input becomes a thumb offset passed to setThumbOffset, while the wheel
 * computes a position directly and hands it to storeAndLayout. Layout brings the position into
 * range, resizes and moves the thumb, and then emits the signal, whose receivers may release the
 * scrollbar. Sums are done in long long and clamped before they return to int.
 */
#include "ZCtrlScrollbar.h"

#include "ZFSColor.h"
#include "ZGraphicResizeBump.h"

#include <climits>

namespace {

int along(const ZSize& s, bool v) {
    return v ? s.height : s.width;
}

int along(const ZPoint& p, bool v) {
    return v ? p.y : p.x;
}

int clampToInt(long long value, long long low, long long high) {
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return static_cast<int>(value);
}

// A graphic on the built-in solid image, coloured and justified as given.
ZGraphicResizeBump* makeSolidBar(const char* name, uint32_t colour, int alignMode) {
    auto* g = new ZGraphicResizeBump(nullptr, name);
    g->setImage("#SolidRect");
    ZFSColor fill(colour);
    fill.setSourceIntensity(1.0f);
    fill.setDestIntensity(1.0f);
    g->setFillStyle(fill);
    g->alignment().setMode(alignMode);
    return g;
}

// An element counts as within itself, so a press directly on the thumb qualifies.
bool isWithin(const ZGraphicBase* g, const ZGraphicBase* ancestor) {
    for (const ZGUIBase* e = g; e; e = e->parent())
        if (e == ancestor)
            return true;
    return false;
}

} // namespace

ZCtrlScrollbar::ZCtrlScrollbar(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

ZCtrlScrollbar::ZCtrlScrollbar(const ZCtrlScrollbar& other)
    : ZCtrlBase(other), _grabX(other._grabX), _grabY(other._grabY), _contentSize(other._contentSize),
      _pageSize(other._pageSize), _position(other._position), _dragging(other._dragging),
      _loaded(other._loaded) {}

ZCtrlScrollbar::~ZCtrlScrollbar() = default;

void ZCtrlScrollbar::loaded() {
    ZCtrlBase::loaded();
    _loaded = true;
    createDefaultGraphics();
}

// Fills in only what is absent: a supplied track is kept and merely given a thumb. The thumb is
// searched for inside the track, so one placed beside it does not count.
void ZCtrlScrollbar::createDefaultGraphics() {
    ZGraphicBase* t = _graphics.findChildByName("Track");
    if (!t) {
        t = makeSolidBar("Track", 0xFF0000FFu, ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
        _graphics.appendChild(t);
        t->realign(&_graphics);
    }
    if (!t->findChildByName("Thumb")) {
        // Across the bar: as wide as the track of a vertical bar, as high as that of a horizontal one.
        ZGraphicBase* h = makeSolidBar(
            "Thumb", 0xFF00FF00u, isVertical() ? ZAlignment::kAlignHJustify : ZAlignment::kAlignVJustify);
        t->appendChild(h);
        h->realign(t);
    }
}

ZGraphicBase* ZCtrlScrollbar::track() {
    ZGraphicBase* t = _graphics.findChildByName("Track");
    // While a layout is still being read this returns null instead of creating a track, so callers
    // must cope with null.
    if (!t && (_loaded || ZGUIObject::loadDepth() == 0)) {
        createDefaultGraphics();
        t = _graphics.findChildByName("Track");
    }
    return t;
}

ZGraphicBase* ZCtrlScrollbar::thumb() {
    ZGraphicBase* t = track();
    if (!t)
        return nullptr;
    ZGraphicBase* h = t->findChildByName("Thumb");
    if (!h && (_loaded || ZGUIObject::loadDepth() == 0)) {
        createDefaultGraphics();
        h = t->findChildByName("Thumb");
    }
    return h;
}

// The position is left as it was and may exceed the new maximum until the next layoutThumb.
void ZCtrlScrollbar::setSizes(int contentSize, int pageSize) {
    _contentSize = contentSize > 0 ? contentSize : 0;
    _pageSize = pageSize > 0 ? pageSize : 0;
}

int ZCtrlScrollbar::maxPosition() const {
    const long long max = static_cast<long long>(_contentSize) - _pageSize;
    return max > 0 ? static_cast<int>(max) : 0;
}

void ZCtrlScrollbar::layoutThumbAlong(bool v) {
    ZGraphicBase* t = track();
    ZGraphicBase* h = thumb();
    const long long trackLength = t ? along(t->size(), v) : 0;
    const long long max = static_cast<long long>(_contentSize) - _pageSize;
    long long length = trackLength;
    // With a track of 105, content 400 and page 100 the length is 100 * 100 / 400 = 25. Content of
    // 10000 would give 1, which is raised to the minimum of 5 below. Content that fits the page
    // leaves the thumb as long as the track.
    if (max > 0)
        length = static_cast<long long>(static_cast<double>(trackLength - kMinThumbLength) * _pageSize /
                                        _contentSize);
    // Also a position below 0 (the one before the first layout) comes into range.
    _position = clampToInt(_position, 0, max > 0 ? max : 0);
    if (length < kMinThumbLength)
        length = kMinThumbLength;
    if (h) {
        const long long travel = trackLength - along(h->size(), v);
        const long long offset = max >= 1 ? travel * _position / max : 0;
        const int len = clampToInt(length, 0, INT_MAX);
        const int off = clampToInt(offset, INT_MIN, INT_MAX);
        // Both the old and the new bounds are invalidated, so the place the thumb leaves is
        // repainted too.
        h->invalidateRect(h->bounds());
        h->setSize(v ? ZSize(h->width(), len) : ZSize(len, h->height()));
        h->setPosition(v ? ZPoint(h->x(), off) : ZPoint(off, h->y()));
        h->invalidateRect(h->bounds());
    }
    // A receiver may drop the last reference to the scrollbar.
    addRef();
    emitWithSelf(_positionChanged);
    release();
}

int ZCtrlScrollbar::positionForOffset(const ZPoint& offset, bool extendPastThumb, bool v) {
    ZGraphicBase* t = track();
    ZGraphicBase* h = thumb();
    const long long trackLength = t ? along(t->size(), v) : 0;
    const long long thumbLength = h ? along(h->size(), v) : 0;
    const long long thumbStart = h ? along(h->position(), v) : 0;
    const long long travel = trackLength - thumbLength;
    const long long max = maxPosition();
    // With a track of 105, a thumb of 25 and a maximum of 300, the travel is 80 and offset 40
    // means position 150. A press at 100 beyond a thumb at 0 is first reduced to 75, giving 281.
    long long at = along(offset, v);
    if (extendPastThumb && at > thumbStart + thumbLength)
        at -= thumbLength;
    const long long p = travel == 0 ? 0 : at * max / travel;
    return clampToInt(p, 0, max);
}

int ZCtrlScrollbar::offsetForPosition(int position, bool v) {
    ZGraphicBase* t = track();
    ZGraphicBase* h = thumb();
    const long long travel = (t ? along(t->size(), v) : 0) - (h ? along(h->size(), v) : 0);
    const long long span = static_cast<long long>(_contentSize) - _pageSize;
    if (span == 0)
        return 0;
    // Reverses positionForOffset, but both divisions truncate, so a round trip can lose a pixel:
    // with travel 80 and span 300, offset 41 gives position 153, which gives offset 40.
    return clampToInt(travel * position / span, INT_MIN, INT_MAX);
}

void ZCtrlScrollbar::storeAndLayout(int position) {
    _position = position;
    layoutThumb();
}

void ZCtrlScrollbar::mouseDown(ZMouseEvent& e) {
    _dragging = 0;
    const ZPoint p(e.localX, e.localY);
    ZGraphicBase* hit = graphicAt(p);
    if (!hit) {
        ZCtrlBase::mouseDown(e);
        return;
    }
    // Scrolling below emits positionChanged, and a receiver may drop the last reference while
    // members are still needed.
    addRef();
    ZGraphicBase* h = thumb();
    // A graphic drawn on the thumb (a grip) belongs to it.
    if (h && isWithin(hit, h))
        _dragging = 1;
    else
        setThumbOffset(p, true);
    // Fetched again and measured after any scrolling, so the grab point fits the thumb's new
    // place. If a press at 100 leaves the thumb at 75, the grab is 25, and moving the mouse to 90
    // asks for offset 65.
    if ((h = thumb())) {
        _grabX = p.x - h->x();
        _grabY = p.y - h->y();
    }
    release();
}

void ZCtrlScrollbar::mouseMove(ZMouseEvent& e) {
    // Passes false because the grab point is already taken off; the shift by a thumb length is
    // meant for track presses alone.
    setThumbOffset(ZPoint(e.localX - _grabX, e.localY - _grabY), false);
}

void ZCtrlScrollbar::mouseUp(ZMouseEvent& e) {
    // A track press leaves _dragging at 0, so its release goes on to the base class, unlike that
    // of a thumb drag.
    if (_dragging) {
        _dragging = 0;
        return;
    }
    ZCtrlBase::mouseUp(e);
}

void ZCtrlScrollbar::mouseWheel(ZWheelEvent& e) {
    const long long max = static_cast<long long>(_contentSize) - _pageSize;
    // A viewport of no extent takes no steps.
    if (max <= 0 || _pageSize <= 0)
        return;
    // Any larger count saturates the position anyway; the bound keeps the product in range.
    const long long steps = e.delta < -kMaxWheelSteps  ? -kMaxWheelSteps
                            : e.delta > kMaxWheelSteps ? kMaxWheelSteps
                                                       : e.delta;
    // A positive delta scrolls towards 0: one step with content 400 and page 100 is 400 * -4 / 100
    // = -16, taking position 50 to 34.
    const long long step = steps * _contentSize * -kWheelFactor / _pageSize;
    // Clamped here because storeAndLayout expects a position already in range.
    storeAndLayout(clampToInt(static_cast<long long>(_position) + step, 0, max));
}
