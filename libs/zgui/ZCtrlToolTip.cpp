/*
 * Shows and hides the tip with one timer and two counted references. trackMouse stores the control
 * under the mouse in _candidate and starts the delay; the tick calls showTip, which moves
 * _candidate to _current, asks it for text, places the tip and starts the same timer for the
 * display time. If no mouse move has set a candidate by the next tick, showTip hides the tip.
 */
#include "ZCtrlToolTip.h"

#include "XMLElement.h"
#include "XMLWriter.h"
#include "ZGraphicText.h"
#include "ZLayoutAttributes.h"
#include "ZWindow.h"

#include <algorithm>
#include <cmath>

ZCtrlToolTip::ZCtrlToolTip(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {
    _timer.signal().connect(this, &ZCtrlToolTip::onTick);
}

// The timer is not copied, so the copy shows nothing until it is driven itself. Both controls are
// taken through zguiAssignReference because reset() gives the references back.
ZCtrlToolTip::ZCtrlToolTip(const ZCtrlToolTip& other) : ZCtrlBase(other), _enabled(other._enabled) {
    _timer.signal().connect(this, &ZCtrlToolTip::onTick);
    zguiAssignReference(_current, other._current);
    zguiAssignReference(_candidate, other._candidate);
}

ZCtrlToolTip::~ZCtrlToolTip() {
    _timer.signal().disconnect(this);
    _timer.stop();
    reset();
}

void ZCtrlToolTip::reset() {
    _timer.stop();
    zguiAssignReference(_current, nullptr);
    zguiAssignReference(_candidate, nullptr);
}

void ZCtrlToolTip::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    // The current value is the default, so a missing attribute changes nothing.
    _enabled = ZLayoutAttributes::readBool(element, "enabled", _enabled);
}

void ZCtrlToolTip::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    writer.writeAttribute("enabled", _enabled, true);
}

void ZCtrlToolTip::onTick(void* context, void*) {
    auto* self = static_cast<ZCtrlToolTip*>(context);
    self->addRef();
    // Has to precede showTip, which starts the timer again for the display time.
    self->_timer.stop();
    self->showTip();
    self->release();
}

void ZCtrlToolTip::restartTimer(unsigned milliseconds) {
    _timer.stop();
    _timer.start(milliseconds);
}

void ZCtrlToolTip::hideAndInvalidate() {
    // Invalidated while still visible and again once hidden, so that the area it covered repaints.
    if (_visible)
        invalidateAll();
    hide();
    invalidateAll();
}

// Adds the margins to the text size, counting an offset only on a side the alignment is tied to.
// Text 60 by 12, justified both ways with offsets of 4 at the sides and 2 above and below, gives
// 68 by 16.
void ZCtrlToolTip::fitText(const std::string& text) {
    auto* graphic = dynamic_cast<ZGraphicText*>(_graphics.findChild("#Text", "ZGraphicText"));
    if (!graphic)
        return;
    graphic->setTextAndSize(text);
    long long w = graphic->width();
    long long h = graphic->height();
    // The margins that hold the text and its ancestors off the tool tip's edges.
    for (ZGraphicBase* g = graphic; g && g != &_graphics; g = g->parentElement()) {
        const ZAlignment& a = g->alignment();
        const int horizontal = a.horizontal();
        const int vertical = a.vertical();
        if (horizontal == ZAlignment::kAlignLeft || horizontal == ZAlignment::kAlignHJustify)
            w += ZLayoutAttributes::truncate(a.leftOffset());
        if (horizontal == ZAlignment::kAlignRight || horizontal == ZAlignment::kAlignHJustify)
            w += ZLayoutAttributes::truncate(a.rightOffset());
        if (vertical == ZAlignment::kAlignTop || vertical == ZAlignment::kAlignVJustify)
            h += ZLayoutAttributes::truncate(a.topOffset());
        if (vertical == ZAlignment::kAlignBottom || vertical == ZAlignment::kAlignVJustify)
            h += ZLayoutAttributes::truncate(a.bottomOffset());
    }
    // The sums are kept in long long and clamped before the narrowing to int.
    setSize(ZSize(static_cast<int>(std::clamp<long long>(w, 0, ZLayoutAttributes::kMaxImageSide)),
                  static_cast<int>(std::clamp<long long>(h, 0, ZLayoutAttributes::kMaxImageSide))));
}

void ZCtrlToolTip::trackMouse(ZWindow* window, const ZMouseEvent& e) {
    const ZPoint p(e.x, e.y);
    ZCtrlBase* h = window->hitTest(p);
    if (h == this || h == window)
        h = nullptr;
    // Has to be read before _candidate is overwritten.
    const bool same = h == _candidate;
    zguiAssignReference(_candidate, h);
    if (h) {
        bool restart;
        if (h == _current) {
            // Compares the distances from the window's origin at the last move and now: going from
            // (30, 40) to (36, 48) changes 50 to 60 and restarts the delay.
            const double before = std::sqrt(double(_mouseX) * _mouseX + double(_mouseY) * _mouseY);
            const double now = std::sqrt(double(p.x) * p.x + double(p.y) * p.y);
            restart = std::fabs(before - now) >= kRestartDistance;
        } else if (_visible) {
            // showTip places the tip from these members, so they are set first. A visible tip
            // switches to the new control without a delay.
            _mouseX = p.x;
            _mouseY = p.y;
            showTip();
            return;
        } else {
            // While the tip is hidden, only entering another control starts the delay; moving on
            // within the same one leaves the timer running.
            restart = !same;
        }
        if (restart)
            restartTimer(kShowDelayMs);
    } else {
        // A timer still running does no harm here: its tick finds no candidate and just hides.
        zguiAssignReference(_current, nullptr);
        hideAndInvalidate();
    }
    _mouseX = p.x;
    _mouseY = p.y;
}

void ZCtrlToolTip::showTip() {
    addRef();
    // The candidate's reference passes to _current uncounted, so only the old control is released,
    // once the members no longer point to it.
    ZCtrlBase* next = _candidate;
    _candidate = nullptr;
    ZCtrlBase* old = _current;
    _current = next;
    ZGUIObject::release(old);
    if (!_current) {
        hideAndInvalidate();
        release();
        return;
    }
    ZPoint q(_mouseX, _mouseY);
    _current->fromWindow(q);
    ZMouseEvent where(0, _mouseX, _mouseY);
    where.localX = q.x;
    where.localY = q.y;
    ZToolTipInfo info;
    if (_enabled && _current->toolTipText(where, info)) {
        show();
        invalidateAll();
        fitText(info.text());
        const int w = _width;
        const int h = _height;
        int x = _mouseX + info.offset().x;
        // Above the mouse if it fits: with mouse y 100, height 20 and offset 5 the top is 75. With
        // mouse y 10 it would be -15, so the tip goes below, at 15.
        int y = _mouseY - (h + info.offset().y);
        if (y < 0)
            y = _mouseY + info.offset().y;
        // Flips to the left of the mouse at the parent's right edge: mouse x 190, offset 8 and
        // width 60 in a parent 200 wide give 122.
        if (const ZCtrlBase* p = parentElement(); p && x + w > p->width())
            x = _mouseX - info.offset().x - w;
        setPosition(ZPoint(x, y));
        invalidateAll();
    } else {
        setVisibleAndInvalidate(false);
    }
    restartTimer(kShowTimeMs);
    release();
}
