/*
 * Draws an attack and decay curve with three handles and lets the mouse reshape it. Values arrive
 * through showParameter and the setters, which redraw only on a change, or from a drag, which
 * writes the fields directly and emits signals. Both ways end in layoutEnvelope, which rebuilds
 * the curve and places the handles from the fields. Attack and decay times are fractions of the
 * length, not of the width, so a new length stretches the whole shape.
 */
#include "OROEnvelope.h"

#include "CPWidget.h"
#include "OROControlGraphics.h"
#include "OROShownValue.h"
#include "ZGraphicPolyLine.h"
#include "ZGraphicResizeBump.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kNodeColour = 0xFF202080u;
constexpr int kNodeSide = 5;

// The envelope's parameter indices.
constexpr int kAttackTime = 38;
constexpr int kAttackSlope = 39;
constexpr int kDecayTime = 40;
constexpr int kDecaySlope = 41;
constexpr int kLength = 42;

// Centres g on the point (x, y) of its parent; halves truncated toward zero.
void centreOn(ZGraphicBase* g, int x, int y) {
    // A handle 5 wide centred on x = 100 is placed at 98, as 5 / 2 gives 2.
    if (g)
        g->setPosition(ZPoint(x - g->width() / 2, y - g->height() / 2));
}

int truncated(float v) {
    return static_cast<int>(std::trunc(v));
}

} // namespace

OROEnvelope::OROEnvelope(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

OROEnvelope::OROEnvelope(const OROEnvelope& other)
    : ZCtrlBase(other), _attackTime(other._attackTime), _decayTime(other._decayTime),
      _attackSlope(other._attackSlope), _decaySlope(other._decaySlope), _length(other._length),
      _reversed(other._reversed) {
    // A copy of a loaded control may then make its missing graphics even while something else is
    // being loaded.
    _loaded = other._loaded;
}

OROEnvelope::~OROEnvelope() {
    // A control destroyed in the middle of a drag still holds the reference startDrag took.
    ZGUIObject::release(_dragNode);
}

ZGUIObject* OROEnvelope::create() {
    return new OROEnvelope();
}

void OROEnvelope::loaded() {
    ZCtrlBase::loaded();
    // Set ahead of the layout, because createDefaultGraphics reads it and would hold back during a
    // load.
    _loaded = true;
    layoutEnvelope();
}

void OROEnvelope::finishLoad() {
    ZCtrlBase::finishLoad();
    layoutEnvelope();
}

void OROEnvelope::setSize(const ZSize& s) {
    ZCtrlBase::setSize(s);
    layoutEnvelope();
}

ZGraphicPolyLine* OROEnvelope::line() {
    // Looks the line up without making one; creation is left to createDefaultGraphics.
    return curveLine(_graphics, false);
}

// Called by each layout, so it keeps the graphics found by name and adds those that are missing.
void OROEnvelope::createDefaultGraphics() {
    // While the control's own element is read its graphics may still follow.
    if (!_loaded && ZGUIObject::loadDepth() > 0)
        return;
    for (const char* name : {"AttackNode", "ReleaseNode", "LengthNode"}) {
        if (_graphics.findChildByName(name))
            continue;
        auto* node = new ZGraphicResizeBump(nullptr, name);
        node->setSize(ZSize(kNodeSide, kNodeSide));
        node->setImage("#SolidRect");
        node->setFillStyle(opaqueFill(kNodeColour));
        _graphics.appendChild(node);
    }
    curveLine(_graphics, true);
}

// Points are in fractions of the line's size, with y = 1 at the top, while handles are placed in
// pixels of the parent. Without a line no points are added and the handles gather at the origin.
void OROEnvelope::layoutEnvelope() {
    createDefaultGraphics();
    ZGraphicPolyLine* curve = line();
    if (curve)
        curve->clearPoints();
    int lx = 0, ly = 0, lw = 0, lh = 0;
    if (curve) {
        lx = curve->x();
        ly = curve->y();
        lw = curve->width();
        lh = curve->height();
    }
    const float w = static_cast<float>(lw);
    // Mirrors x for a reversed envelope; applied to curve and handles alike, so they stay
    // together.
    const auto m = [this](float x) { return _reversed ? 1.0f - x : x; };
    const auto add = [curve](float x, float y) {
        if (curve)
            curve->addPoint(x, y);
    };

    add(m(0.0f), 0.0f);
    // Slope 0.5 gives exponent 1, a straight rise; 0 gives 4, a late steep one; 1 gives 0.25, an
    // early one.
    const float eA = std::pow(16.0f, 0.5f - _attackSlope);
    // One point per pixel of the attack: width 160, length 0.5 and attack 0.25 give n = 20, and i
    // = 10 lies at x = 0.0625 with height 0.5 to the power eA. A zero width gives n = 0, so the
    // loop and its divisions are skipped.
    const int n = truncated(w * _length * _attackTime);
    for (int i = 1; i < n; ++i)
        add(m(static_cast<float>(i) / w), std::pow(static_cast<float>(i) / static_cast<float>(n), eA));
    const float peak = _length * _attackTime;
    add(m(peak), 1.0f);
    centreOn(attackNode(), truncated(w * m(peak) + static_cast<float>(lx)), ly);

    // An attack beyond the decay start falls at once from its peak.
    const float d = std::max(_attackTime, _decayTime);
    add(m(d * _length), 1.0f);
    centreOn(releaseNode(), truncated(w * m(d * _length) + static_cast<float>(lx)), ly);

    const float eD = std::pow(16.0f, 0.5f - _decaySlope);
    // Pixels of the decay, counted back from the end: with width 160, length 0.5 and d = 0.5, k is
    // 40, and j = 20 lies at x = 0.5 - 0.125 = 0.375. As j falls the height falls to zero; the
    // loop is skipped for k below 2.
    const int k = truncated((1.0f - d) * w * _length);
    for (int j = k - 1; j >= 1; --j)
        add(m(_length - static_cast<float>(j) / w),
            std::pow(static_cast<float>(j) / static_cast<float>(k), eD));
    add(m(_length), 0.0f);
    centreOn(lengthNode(), truncated(w * m(_length) + static_cast<float>(lx)), ly + lh);

    if (curve)
        curve->releaseRenderedImage();
}

// Returns whether the field changed, which lets the setters skip the layout and redraw for a
// repeated value.
bool OROEnvelope::store(float& field, float v) {
    v = std::clamp(displayValue(v), 0.0f, 1.0f);
    if (v == field)
        return false;
    field = v;
    return true;
}

void OROEnvelope::showChange() {
    layoutEnvelope();
    invalidateRect(bounds());
}

void OROEnvelope::setAttackTime(float v) {
    if (store(_attackTime, v))
        showChange();
}

void OROEnvelope::setDecayTime(float v) {
    if (store(_decayTime, v))
        showChange();
}

void OROEnvelope::setAttackSlope(float v) {
    if (store(_attackSlope, v))
        showChange();
}

void OROEnvelope::setDecaySlope(float v) {
    if (store(_decaySlope, v))
        showChange();
}

void OROEnvelope::setLength(float v) {
    if (store(_length, v))
        showChange();
}

void OROEnvelope::setReversed(bool reversed) {
    if (reversed == _reversed)
        return;
    _reversed = reversed;
    showChange();
}

// The result tells whether the index belongs to the envelope, not whether the value changed.
bool OROEnvelope::showParameter(int index, float value) {
    switch (index) {
    case kAttackTime:
        setAttackTime(value);
        return true;
    case kAttackSlope:
        setAttackSlope(value);
        return true;
    case kDecayTime:
        setDecayTime(value);
        return true;
    case kDecaySlope:
        setDecaySlope(value);
        return true;
    case kLength:
        setLength(value);
        return true;
    default:
        return false;
    }
}

ZGraphicBase* OROEnvelope::topGraphicAt(const ZPoint& p) {
    // Walks the children from last to first, so where handles overlap the later one is picked.
    ZTChildWalk<ZGraphicBase> walk(_graphics.children());
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        ZGraphicBase* child = *it;
        // hitTest takes a point relative to the child's own corner.
        if (child->hitTest(p - child->position()))
            return child;
    }
    return nullptr;
}

// A second button pressed during a drag does not change the held graphic. The reference keeps that
// graphic alive until endDrag.
void OROEnvelope::startDrag(const ZMouseEvent& e) {
    if (_dragNode)
        return;
    if (ZGraphicBase* hit = topGraphicAt(ZPoint(e.localX, e.localY))) {
        hit->addRef();
        _dragNode = hit;
    }
}

void OROEnvelope::endDrag() {
    ZGraphicBase* node = _dragNode;
    // Cleared before the release, so the member never points to a graphic that the release
    // destroyed.
    _dragNode = nullptr;
    ZGUIObject::release(node);
}

void OROEnvelope::mouseDown(ZMouseEvent& e) {
    ZCtrlBase::mouseDown(e);
    startDrag(e);
}

void OROEnvelope::rightMouseDown(ZMouseEvent& e) {
    ZCtrlBase::rightMouseDown(e);
    startDrag(e);
    // Starting height for slope drags; without it the first move would measure from an old
    // position.
    _lastY = e.localY;
}

void OROEnvelope::mouseUp(ZMouseEvent&) {
    endDrag();
}

void OROEnvelope::rightMouseUp(ZMouseEvent&) {
    endDrag();
}

// With the right button held, vertical movement bends a slope; otherwise the horizontal place
// moves the handle. Values that stand in the way are pushed along and signalled before the
// handle's own value.
void OROEnvelope::mouseMove(ZMouseEvent& e) {
    if (!_dragNode)
        return;
    // A receiver may drop the last reference to the control.
    addRef();
    ZGraphicBase* node = _dragNode;
    const bool isAttack = node == attackNode();
    const bool isRelease = node == releaseNode();
    const bool isLength = node == lengthNode();
    bool emitted = false;
    const auto emit = [this, &emitted](CPSignal& signal) {
        emitWithSelf(signal);
        emitted = true;
    };

    if (e.buttons & kButtonRight) {
        // Distance since the previous move. Upward movement is negative and, being subtracted,
        // raises the slope.
        const float change = static_cast<float>(e.localY - _lastY) * kSlopePerPixel;
        if (isAttack) {
            _attackSlope = std::clamp(_attackSlope - change, 0.0f, 1.0f);
            emit(_attackSlopeChanged);
        } else if (isRelease || isLength) {
            _decaySlope = std::clamp(_decaySlope - change, 0.0f, 1.0f);
            emit(_decaySlopeChanged);
        }
    } else if (ZGraphicPolyLine* curve = line()) {
        const int lw = curve->width();
        // A line narrower than the handle gives no usable positions: the drag changes nothing.
        if (lw > 0 && lw >= node->width()) {
            // Position along the line, held to 0..1; reversing it matches the mirroring in
            // layoutEnvelope.
            float p = static_cast<float>(std::clamp(e.localX - curve->x(), 0, lw)) / static_cast<float>(lw);
            if (_reversed)
                p = 1.0f - p;
            if (isAttack && _length > 0.0f) {
                // An attack pulled past the end takes the length along: at length 0.5, p = 0.6
                // makes the length 0.6, and attack and decay both become 1. The enclosing test
                // keeps a zero length out of the division.
                if (p > _length) {
                    _length = p;
                    emit(_lengthChanged);
                }
                const float a = p / _length;
                // The decay may not start before the peak, so it is pushed later.
                if (a > _decayTime) {
                    _decayTime = a;
                    emit(_decayTimeChanged);
                }
                _attackTime = a;
                emit(_attackTimeChanged);
            } else if (isRelease) {
                // Extending first also makes a zero length usable again once p is above 0.
                if (p > _length) {
                    _length = p;
                    emit(_lengthChanged);
                }
                if (_length > 0.0f) {
                    const float r = p / _length;
                    // The mirror of the attack case: at length 0.5, p = 0.1 gives r = 0.2, and an
                    // attack of 0.3 is pulled down to 0.2.
                    if (r < _attackTime) {
                        _attackTime = r;
                        emit(_attackTimeChanged);
                    }
                    _decayTime = r;
                    emit(_decayTimeChanged);
                }
            } else if (isLength) {
                // The two times stay as they are, being fractions of the length.
                _length = p;
                emit(_lengthChanged);
            }
        }
    }
    // Kept up to date on left drags too, so a change to the right button does not jump.
    _lastY = e.localY;
    if (emitted) {
        // Follows the single signals, so its receivers find the fields already changed. The new
        // curve is laid out afterwards, once per move.
        emitWithSelf(_envelopeChanged);
        layoutEnvelope();
        redrawRect(bounds());
    }
    release();
}
