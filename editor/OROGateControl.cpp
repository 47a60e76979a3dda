/*
 * Draws a gate's threshold curve and lets one handle slide the threshold along it. finishLoad
 * supplies missing graphics, and layoutGate turns the threshold into curve points and a handle
 * position. A drag runs from mouseDown through mouseMove, which stores the new threshold and lays
 * out again, to mouseUp. The threshold is a fraction of the line's size, so a resize needs only a
 * fresh layout.
 */
#include "OROGateControl.h"

#include "OROControlGraphics.h"
#include "ZGraphicCircle.h"
#include "ZGraphicPolyLine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kNodeColour = 0xFFFFFF00u;
constexpr int kNodeSide = 5;

} // namespace

OROGateControl::OROGateControl(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

OROGateControl::OROGateControl(const OROGateControl& other)
    : ZCtrlBase(other), _threshold(other._threshold) {}

OROGateControl::~OROGateControl() = default;

ZGUIObject* OROGateControl::create() {
    return new OROGateControl();
}

ZGraphicPolyLine* OROGateControl::line() {
    return curveLine(_graphics, false);
}

void OROGateControl::finishLoad() {
    ZCtrlBase::finishLoad();
    if (!gateNode()) {
        auto* node = new ZGraphicCircle(nullptr, "GateNode");
        node->setSize(ZSize(kNodeSide, kNodeSide));
        node->setFillStyle(opaqueFill(kNodeColour));
        _graphics.appendChild(node);
    }
    curveLine(_graphics, true);
    layoutGate();
}

void OROGateControl::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    layoutGate();
}

void OROGateControl::layoutGate() {
    ZGraphicPolyLine* curve = line();
    if (!curve)
        return;
    curve->clearPoints();
    curve->addPoint(0.0f, 0.0f);
    curve->addPoint(_threshold, 0.0f);
    // Two points share the x of the threshold, which draws the vertical step up to the diagonal.
    curve->addPoint(_threshold, _threshold);
    curve->addPoint(1.0f, 1.0f);
    if (ZGraphicBase* node = gateNode()) {
        ZPoint p(static_cast<int>(std::trunc(static_cast<float>(curve->width()) * _threshold)),
                 static_cast<int>(std::trunc((1.0f - _threshold) * static_cast<float>(curve->height()))));
        curve->toOwnerCoordinates(p);
        node->toParentCoordinates(p);
        node->setPosition(ZPoint(p.x - node->width() / 2, p.y - node->height() / 2));
    }
    curve->releaseRenderedImage();
}

void OROGateControl::mouseDown(ZMouseEvent& e) {
    ZCtrlBase::mouseDown(e);
    ZGraphicBase* node = gateNode();
    _dragging = node && graphicAt(ZPoint(e.localX, e.localY)) == node;
}

void OROGateControl::mouseMove(ZMouseEvent& e) {
    ZGraphicPolyLine* curve = line();
    // The width test also guards the division below.
    if (!_dragging || !curve || curve->width() <= 0)
        return;
    ZPoint p(e.localX, e.localY);
    curve->toGraphicCoordinates(p);
    // The clamp keeps the handle on the line when the pointer leaves it: x = 250 of 200 gives 1.
    const float t = std::clamp(static_cast<float>(p.x) / static_cast<float>(curve->width()), 0.0f, 1.0f);
    if (t == _threshold)
        return;
    _threshold = t;
    layoutGate();
    invalidateRect(bounds());
}

void OROGateControl::mouseUp(ZMouseEvent&) {
    _dragging = false;
}
