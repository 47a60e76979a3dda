/*
 * Holds the fader's value and drives everything that follows from it, leaving the mapping between
 * value and handle to the concrete classes. Layout attributes, wheel, Control click and drags all
 * end in setValue, which clamps, stores, emits and then calls repositionHandle. A drag is set up
 * by mouseDown, which records the grab point and start value, and advances through dragStep. Track
 * and handle are found by name at each use, so they may come from the layout or be created here.
 */
#include "ZCtrlFader.h"

#include "CPWidget.h"
#include "XMLWriter.h"
#include "ZFSColor.h"
#include "ZGraphicResizable.h"
#include "ZLayoutAttributes.h"

ZCtrlFader::ZCtrlFader(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

// The cloned graphics already stand where the source's value put them, so the value is taken
// as it is (the concrete class is not complete yet and cannot place the handle).
ZCtrlFader::ZCtrlFader(const ZCtrlFader& other)
    : ZCtrlBase(other), _value(other._value), _dragStartValue(other._value), _loaded(other._loaded) {}

ZCtrlFader::~ZCtrlFader() = default;

void ZCtrlFader::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    // The current value is the fallback for a missing attribute, so setValue then sees no change.
    // A value that differs is emitted even while the layout is being read.
    setValue(ZLayoutAttributes::readFloat(element, "Value", _value));
}

void ZCtrlFader::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    writer.writeAttribute("Value", _value, 0.0f);
}

void ZCtrlFader::loaded() {
    ZCtrlBase::loaded();
    // Set before the handle is placed, since from here on track() and handle() may create what is
    // missing even if the load depth is not yet 0.
    _loaded = true;
    createDefaultGraphics();
    repositionHandle();
}

void ZCtrlFader::finishLoad() {
    ZCtrlBase::finishLoad();
    // Alignment may have given the track its extent only now.
    repositionHandle();
}

void ZCtrlFader::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    repositionHandle();
}

// Track and handle are checked separately, so a layout can supply one and get the default for the
// other.
void ZCtrlFader::createDefaultGraphics() {
    if (!_graphics.findChildByName("Track")) {
        auto* t = new ZGraphicResizable(nullptr, "Track");
        t->alignment().setMode(ZAlignment::kAlignHJustify | ZAlignment::kAlignVJustify);
        _graphics.appendChild(t);
        // Gives the track its extent now, as loaded() places the handle right after this.
        t->realign(&_graphics);
    }
    if (!_graphics.findChildByName("Handle")) {
        auto* h = new ZGraphicResizable(nullptr, "Handle");
        ZFSColor red(0x00FF0000u);
        red.setSourceIntensity(1.0f);
        red.setDestIntensity(1.0f);
        h->setFillStyle(red);
        _graphics.appendChild(h);
    }
}

ZGraphicBase* ZCtrlFader::track() {
    ZGraphicBase* t = _graphics.findChildByName("Track");
    // Null is returned while a layout is being read and has not yet brought its track, so callers
    // have to test for it.
    if (!t && (_loaded || ZGUIObject::loadDepth() == 0)) {
        createDefaultGraphics();
        t = _graphics.findChildByName("Track");
    }
    return t;
}

ZGraphicBase* ZCtrlFader::handle() {
    ZGraphicBase* h = _graphics.findChildByName("Handle");
    if (!h && (_loaded || ZGUIObject::loadDepth() == 0)) {
        createDefaultGraphics();
        h = _graphics.findChildByName("Handle");
    }
    return h;
}

void ZCtrlFader::setValue(float v) {
    if (!(v >= 0.0f))
        v = 0.0f; // NaN and negative values
    else if (v > 1.0f)
        v = 1.0f;
    // Compared after clamping: at value 1, a request for 1.3 becomes 1 and emits nothing. This
    // also ends the recursion when a receiver sets the same value again.
    if (v == _value)
        return;
    _value = v;
    // A receiver may drop the last reference to the fader.
    addRef();
    emitWithSelf(_valueChanged);
    // Comes after the signal, so if a receiver has set another value in the meantime, the handle
    // is placed for that one.
    repositionHandle();
    release();
}

ZPoint ZCtrlFader::toGraphic(const ZGraphicBase* g, const ZPoint& p) {
    ZPoint q = p;
    g->toGraphicCoordinates(q);
    return q;
}

void ZCtrlFader::invalidateGraphic(ZGraphicBase* g) {
    g->invalidateRect(g->bounds());
}

bool ZCtrlFader::moveGraphic(ZGraphicBase* g, const ZPoint& at, const ZSize& size) {
    if (g->position() == at && g->size() == size)
        return false;
    // Marks the old area, and the call after the changes marks the new one; without the first, the
    // graphic's old image could stay on the screen.
    invalidateGraphic(g);
    if (g->position() != at)
        g->setPosition(at);
    if (g->size() != size)
        g->setSize(size);
    invalidateGraphic(g);
    return true;
}

void ZCtrlFader::mouseEnter(ZMouseEvent&) {
    if (ZGraphicBase* h = hover()) {
        h->show();
        h->refresh();
    }
}

void ZCtrlFader::mouseLeave(ZMouseEvent&) {
    if (ZGraphicBase* h = hover()) {
        h->hide();
        h->refresh();
    }
}

void ZCtrlFader::mouseDown(ZMouseEvent& e) {
    // Cleared first, so a press that leaves early, by Control click or off the graphics, does not
    // count as a drag.
    _dragging = 0;
    ZCtrlBase::mouseDown(e);
    ZGraphicBase* h = handle();
    if (getModifierState() & kControl) {
        setValue(kCtrlClickValue);
        if (h)
            h->refresh();
        return;
    }
    const ZPoint p(e.localX, e.localY);
    ZGraphicBase* hit = graphicAt(p);
    // The container answers for points where none of its graphics lies.
    if (!hit || hit == &_graphics || !h)
        return;
    if (hit == h) {
        const ZPoint q = toGraphic(h, p);
        _grabX = q.x;
        _grabY = q.y;
    } else {
        // A press beside the handle grabs it by its centre, so a handle 20 wide is held at 10.
        _grabX = h->width() / 2;
        _grabY = h->height() / 2;
    }
    // Must precede dragStep, which measures a Shift step from this value.
    _dragStartValue = _value;
    _dragging = 1;
    dragStep(p);
}

void ZCtrlFader::dragStep(const ZPoint& p) {
    const float v = valueFromPoint(p);
    ZGraphicBase* h = handle();
    if (getModifierState() & kShift) {
        // Goes a tenth of the way to the pointer: from 0.5 with the pointer at 0.8 the value
        // becomes 0.53. The handle then lags behind the pointer, so the grab point is taken anew
        // from where the pointer now stands relative to it.
        setValue(_dragStartValue + (v - _dragStartValue) * kFineFactor);
        if (h) {
            const ZPoint q = toGraphic(h, p);
            _grabX = q.x;
            _grabY = q.y;
        }
    } else {
        setValue(v);
    }
    // Each step starts from the value the last one reached, so fine steps add up and releasing
    // Shift needs no special case.
    _dragStartValue = _value;
    if (h)
        h->refresh();
}

void ZCtrlFader::mouseUp(ZMouseEvent& e) {
    _dragging = 0;
    ZCtrlBase::mouseUp(e);
}

void ZCtrlFader::mouseWheel(ZWheelEvent& e) {
    // A delta of 3 adds 0.06; setValue stops the sum at 0 and 1.
    setValue(_value + static_cast<float>(e.delta) * kWheelStep);
}
