/*
 * Draws two rows of echo bars from a feedback, a time and a cross flag, and lets the mouse change
 * the first two. A press on the bars sets the drag mode, moves turn the pointer's horizontal place
 * into a value from 0 to 1, and letting go of either button ends the drag. Changes to the values,
 * the size or the cross button run through layoutDelay, which rebuilds both rows from the fields.
 */
#include "ORODelayControl.h"

#include "ZCtrlButton.h"
#include "ZGraphicBars.h"

#include <algorithm>

namespace {

// The destructor disconnects by these names, so a button that finishLoad connects must be listed
// here too.
constexpr const char* kButtons[] = {"BTCross", "BTOn", "BTBPM"};
constexpr float kStepScale = 0.1f;

} // namespace

ORODelayControl::ORODelayControl(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

ORODelayControl::ORODelayControl(const ORODelayControl& other)
    : ZCtrlBase(other), _feedback(other._feedback), _time(other._time), _cross(other._cross),
      _dragMode(other._dragMode) {}

ORODelayControl::~ORODelayControl() {
    disconnectButtons();
}

ZGUIObject* ORODelayControl::create() {
    return new ORODelayControl();
}

ZGraphicBars* ORODelayControl::leftBar() {
    return dynamic_cast<ZGraphicBars*>(_graphics.findChildByName("LeftBar"));
}

ZGraphicBars* ORODelayControl::rightBar() {
    return dynamic_cast<ZGraphicBars*>(_graphics.findChildByName("RightBar"));
}

// Connections carry this control as a raw context pointer; a button that outlived it would
// otherwise call back into a destroyed object.
void ORODelayControl::disconnectButtons() {
    for (const char* name : kButtons)
        if (auto* button = dynamic_cast<ZCtrlButton*>(findButton(name)))
            button->clicked().disconnect(this);
}

void ORODelayControl::finishLoad() {
    ZCtrlBase::finishLoad();
    if (auto* cross = dynamic_cast<ZCtrlButton*>(findButton("BTCross")))
        cross->clicked().connect(this, &ORODelayControl::onCross);
    for (const char* name : {"BTOn", "BTBPM"})
        if (auto* button = dynamic_cast<ZCtrlButton*>(findButton(name)))
            button->clicked().connect(this, &ORODelayControl::onIgnored);
    // Runs after the base has finished loading, when the bars can be looked up by name.
    layoutDelay();
}

void ORODelayControl::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    layoutDelay();
}

void ORODelayControl::onCross(void* context, void* argument) {
    auto* self = static_cast<ORODelayControl*>(context);
    // The signal passes the address of a pointer to its sender. The cast holds because finishLoad
    // connects this callback only to a ZCtrlButton.
    auto* button = static_cast<ZCtrlButton*>(*static_cast<ZCtrlBase**>(argument));
    self->_cross = button->value() != 0;
    self->layoutDelay();
    self->invalidateRect(self->bounds());
}

void ORODelayControl::onIgnored(void*, void*) {}

void ORODelayControl::layoutDelay() {
    ZGraphicBars* left = leftBar();
    ZGraphicBars* right = rightBar();
    if (!left || !right)
        return;
    // Loss per echo: feedback 0.5 gives 0.05, so echo 10 stands at 0.5; feedback 0 gives 0.1,
    // which reaches zero at echo 10; feedback 1 gives no decay.
    const float step = (1.0f - _feedback) * kStepScale;
    left->values().clear();
    right->values().clear();
    for (int i = 0; i < kEchoes; ++i) {
        const float a = std::max(1.0f - static_cast<float>(i) * step, 0.0f);
        // The negative mirror of a, held at or below zero.
        const float b = std::min(static_cast<float>(i) * step - 1.0f, 0.0f);
        // With cross on, the odd echoes change rows: at feedback 0.5, echo 1 puts -0.95 in the
        // left row and 0.95 in the right.
        const bool swap = _cross && (i % 2) == 1;
        left->values().push_back(swap ? b : a);
        right->values().push_back(swap ? a : b);
    }
    ZGraphicBase* parent = left->parentElement();
    const float parentWidth = parent ? static_cast<float>(parent->width()) : 0.0f;
    for (ZGraphicBars* bar : {left, right}) {
        // Drops the image drawn from the old values.
        bar->releaseRenderedImage();
        ZAlignment& align = bar->alignment();
        // Time moves the left edge alone: 0.25 in a parent 200 wide starts both rows at 50. The
        // other three offsets stay as they were.
        align.setOffsets(parentWidth * _time, align.topOffset(), align.rightOffset(), align.bottomOffset());
        bar->realignWithChildren();
    }
}

bool ORODelayControl::onBars(const ZMouseEvent& e) {
    ZGraphicBase* hit = graphicAt(ZPoint(e.localX, e.localY));
    ZGraphicBars* left = leftBar();
    // The test of hit comes first, since a missing bar is null and would equal a null hit. The
    // parent counts as well, so a drag can begin in the gaps around the bars.
    return hit && (hit == left || hit == rightBar() || (left && hit == left->parentElement()));
}

void ORODelayControl::mouseDown(ZMouseEvent& e) {
    if (onBars(e))
        _dragMode = 2;
}

void ORODelayControl::rightMouseDown(ZMouseEvent& e) {
    if (onBars(e))
        _dragMode = 1;
}

void ORODelayControl::mouseUp(ZMouseEvent&) {
    _dragMode = 0;
}

void ORODelayControl::rightMouseUp(ZMouseEvent&) {
    _dragMode = 0;
}

void ORODelayControl::mouseMove(ZMouseEvent& e) {
    if (_dragMode == 0)
        return;
    ZPoint p(e.localX, e.localY);
    int width = _width;
    ZGraphicBars* left = leftBar();
    if (ZGraphicBase* parent = left ? left->parentElement() : nullptr) {
        // Measures from the bars' parent, the same extent layoutDelay scales time by, so the rows
        // start under the pointer.
        parent->toGraphicCoordinates(p);
        width = parent->width();
    }
    // Without an extent there is no position to map the point to.
    if (width <= 0)
        return;
    // A pointer beyond either edge holds the value at 0 or 1.
    const float t = std::clamp(static_cast<float>(p.x) / static_cast<float>(width), 0.0f, 1.0f);
    float& value = _dragMode == 1 ? _feedback : _time;
    if (t == value)
        return;
    value = t;
    layoutDelay();
    invalidateRect(bounds());
}
