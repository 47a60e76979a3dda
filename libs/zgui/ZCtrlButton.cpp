/*
 * Keeps an integer state and the visibility of the matching graphics in step. Each change of
 * _value is followed by updateStateGraphics, which looks the graphics up by name again, so nothing
 * caches a graphic pointer. Mouse releases and click() both go through advance before emitting, so
 * a receiver of the signal already reads the new state. setValue takes the same display path
 * without the signal.
 */
#include "ZCtrlButton.h"

#include "XMLWriter.h"
#include "ZGraphicBase.h"
#include "ZLayoutAttributes.h"

#include <string>

ZCtrlButton::ZCtrlButton(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

// The base constructor has cloned the graphics by now, so the update acts on this button's own
// copies.
ZCtrlButton::ZCtrlButton(const ZCtrlButton& other) : ZCtrlBase(other), _value(other._value) {
    updateStateGraphics();
}

ZCtrlButton::~ZCtrlButton() = default;

void ZCtrlButton::readAttributes(XML::Element& element) {
    ZCtrlBase::readAttributes(element);
    // The current _value is the fallback: an element without "Value" leaves the state as it was.
    _value = ZLayoutAttributes::readInt(element, "Value", _value);
    updateStateGraphics();
}

void ZCtrlButton::writeAttributes(XML::Writer& writer) {
    ZCtrlBase::writeAttributes(writer);
    writer.writeAttribute("Value", _value, 0);
}

void ZCtrlButton::loaded() {
    // The state graphics are read after the attributes of the same element.
    updateStateGraphics();
}

bool ZCtrlButton::setValue(int state) {
    const bool changed = state != _value;
    _value = state;
    updateStateGraphics();
    return changed;
}

int ZCtrlButton::stateCount() {
    ZGraphicBase* values = _graphics.findChildByName("Values");
    return values ? static_cast<int>(values->childCount()) : 0;
}

// Compares names as decimal text, so a state with no graphic of that name, such as 5 beside "0"
// and "1", leaves all of them hidden.
void ZCtrlButton::updateStateGraphics() {
    ZGraphicBase* values = _graphics.findChildByName("Values");
    if (!values)
        return;
    const std::string text = std::to_string(_value);
    ZTChildWalk<ZGraphicBase> walk(values->children());
    for (ZGraphicBase* state : walk) {
        if (state->name() == text)
            state->show();
        else
            state->hide();
        state->invalidateAll();
    }
}

void ZCtrlButton::advance() {
    ++_value;
    // With two state graphics 0 goes to 1 and 1 back to 0. With one or none the state stays 0,
    // since 1 >= stateCount(). A larger value stored through setValue also wraps to 0.
    if (_value >= stateCount())
        _value = 0;
    updateStateGraphics();
}

void ZCtrlButton::click() {
    addRef(); // a receiver may let go of the button
    advance();
    emitWithSelf(_clicked);
    release();
}

void ZCtrlButton::showGraphic(const char* name, bool visible) {
    ZGraphicBase* g = _graphics.findChildByName(name);
    if (!g)
        return;
    if (visible)
        g->show();
    else
        g->hide();
    g->refresh();
}

void ZCtrlButton::mouseEnter(ZMouseEvent&) {
    showGraphic("Hover", true);
}

void ZCtrlButton::mouseLeave(ZMouseEvent&) {
    showGraphic("Hover", false);
}

void ZCtrlButton::mouseDown(ZMouseEvent&) {
    showGraphic("LDown", true);
}

void ZCtrlButton::mouseUp(ZMouseEvent& e) {
    addRef(); // a receiver of clicked may let go of the button
    // A release away from the button neither advances nor emits, but the pressed look below is
    // still taken away.
    if (hitSelf(ZPoint(e.localX, e.localY))) {
        advance();
        emitWithSelf(_clicked);
    }
    if (ZGraphicBase* down = _graphics.findChildByName("LDown")) {
        down->hide();
        down->invalidateAll();
    }
    redrawRect(bounds());
    release();
}
