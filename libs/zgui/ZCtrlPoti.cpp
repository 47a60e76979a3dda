/*
 * Turns mouse and wheel input into a value from 0 to 1 and shows it by choosing frames of the film
 * strips. The input handlers go through changeValue, which emits only when setValue reports a
 * change. Dragging measures from an anchor that moves along with the events, so each relative or
 * linear step covers just the motion since the last one.
 */
#include "ZCtrlPoti.h"

#include "CPWidget.h"
#include "ZGraphicAnimation.h"
#include "ZWindow.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The 270 degree sweep from pi/4 to 7pi/4 covers 0..1: 2 / (3 pi) per radian.
constexpr double kValuePerRadian = 0.2122065907891938;
constexpr double kFineValuePerRadian = 0.02122065907891938;
// At 0.005 a pixel the whole range takes 200 pixels of linear drag, and 2000 with Shift.
constexpr float kLinearStep = 0.005f;
constexpr float kFineLinearStep = 0.0005f;
constexpr float kWheelStep = 0.02f;

// The first graphic of that name, depth first.
ZGraphicBase* findDepthFirst(ZGraphicBase* g, const std::string& name) {
    for (ZGraphicBase* c : g->children()) {
        if (c->name() == name)
            return c;
        if (ZGraphicBase* found = findDepthFirst(c, name))
            return found;
    }
    return nullptr;
}

} // namespace

int ZCtrlPoti::sMouseMode = 0;

ZCtrlPoti::ZCtrlPoti(ZCtrlBase* parent, const char* name) : ZCtrlBase(parent, name) {}

ZCtrlPoti::ZCtrlPoti(const ZCtrlPoti& other) : ZCtrlBase(other) {
    setValue(other._value);
}

ZCtrlPoti::~ZCtrlPoti() = default;

double ZCtrlPoti::angleOf(int x, int y, int w, int h) {
    // The y difference is flipped because screen y grows downwards. The result lies between pi/2
    // and 5pi/2, and the next line folds what exceeds 2pi. In a 40 x 40 knob the point (0, 20)
    // gives 3pi/2 - pi = pi/2, the left.
    const double a = 3.0 * kPi / 2.0 - std::atan2(h / 2.0 - y, x - w / 2.0);
    return a > 2.0 * kPi ? a - 2.0 * kPi : a;
}

bool ZCtrlPoti::setValue(float v) {
    // NaN must go first: it would pass both range checks, never equal the stored value and reach
    // the cast to int.
    if (std::isnan(v))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    else if (v < 0.0f)
        v = 0.0f;
    if (v == _value)
        return false;
    _value = v;
    bool framesChanged = false;
    for (ZGraphicBase* g : _graphics.children()) {
        if (!g->isKindOf("ZGraphicAnimation"))
            continue;
        auto* animation = static_cast<ZGraphicAnimation*>(g);
        const int n = animation->frameCount();
        if (n <= 0)
            continue;
        // Rounds up towards the nearest frame from the split frame on and down before it. With 100
        // frames split at 50, value 0.5 gives 50.49, so frame 50, while 0.3 gives 29.51, so frame
        // 29. Value 1 gives 100 and is cut to 99 below.
        const float offset = static_cast<float>(animation->splitFrame()) / static_cast<float>(n) <= _value ? 0.49f : -0.49f;
        int frame = static_cast<int>(static_cast<float>(n) * _value + offset);
        if (frame > n - 1)
            frame = n - 1;
        if (frame < 0)
            frame = 0;
        if (frame != animation->activeFrame()) {
            animation->setActiveFrame(frame);
            framesChanged = true;
        }
    }
    if (framesChanged)
        invalidateAll();
    return true;
}

ZGraphicAnimation* ZCtrlPoti::animation() {
    if (ZGraphicBase* g = _graphics.childByNameAndClass("Animation", "ZGraphicAnimation"))
        return static_cast<ZGraphicAnimation*>(g);
    return new ZGraphicAnimation(&_graphics, "Animation");
}

int ZCtrlPoti::mouseMode() {
    const ZWindow* w = findWindow();
    return w != nullptr && w->hasKnobMouseMode() ? w->knobMouseMode() : sMouseMode;
}

void ZCtrlPoti::anchorAt(const ZMouseEvent& e) {
    _anchorX = e.localX;
    _anchorY = e.localY;
    _anchorValue = _value;
}

void ZCtrlPoti::changeValue(float v) {
    if (setValue(v))
        emitWithSelf(_valueChanged);
}

void ZCtrlPoti::mouseDown(ZMouseEvent& e) {
    ZCtrlBase::mouseDown(e);
    if (getModifierState() & kControl)
        changeValue(0.5f);
    // Anchoring follows the Ctrl reset so that it records 0.5. The move below then makes an
    // absolute knob jump to the press, while the relative and linear modes see no motion.
    anchorAt(e);
    mouseMove(e);
}

void ZCtrlPoti::mouseMove(ZMouseEvent& e) {
    const int modifiers = getModifierState();
    if (modifiers & kControl) {
        // Moving the anchor while Ctrl is held lets the drag resume without a jump when Ctrl is
        // released.
        anchorAt(e);
        return;
    }
    if (!(e.buttons & kButtonLeft))
        return;
    const bool shift = (modifiers & kShift) != 0;
    const int mode = mouseMode();
    if (mode == 2) {
        const int dy = e.localY - _anchorY;
        // Upward motion raises the value: 20 pixels up add 0.1, or 0.01 with Shift.
        changeValue(_anchorValue - static_cast<float>(dy) * (shift ? kFineLinearStep : kLinearStep));
        anchorAt(e);
        return;
    }
    // The knob turns around its drawn body ("Animation") where it has one: a caption above the
    // body would otherwise move the centre off the knob the user grabs.
    int left = 0;
    int top = 0;
    int w = width();
    int h = height();
    // Looked up directly because animation() would create an empty one.
    if (ZGraphicBase* body = _graphics.childByNameAndClass("Animation", "ZGraphicAnimation")) {
        if (body->width() > 0 && body->height() > 0) {
            left = body->x();
            top = body->y();
            w = body->width();
            h = body->height();
        }
    }
    const int x = e.localX - left;
    const int y = e.localY - top;
    if (mode == 0 && !shift) {
        const double a = angleOf(x, y, w, h);
        // Straight up is pi, giving 3pi/4 * 2/(3pi) = 0.5. In the 90 degree gap at the bottom the
        // value snaps to the end it is already nearer to.
        if (a >= kPi / 4.0 && a <= 7.0 * kPi / 4.0)
            changeValue(static_cast<float>((a - kPi / 4.0) * kValuePerRadian));
        else
            changeValue(_value > 0.5f ? 1.0f : 0.0f);
    } else if (mode == 0 || mode == 1) {
        // Takes the short way round when the motion crosses the bottom: from 6.2 to 0.1 the
        // difference is -6.1, which becomes about +0.18.
        double d = angleOf(x, y, w, h) - angleOf(_anchorX - left, _anchorY - top, w, h);
        if (d > kPi)
            d -= 2.0 * kPi;
        else if (d < -kPi)
            d += 2.0 * kPi;
        changeValue(static_cast<float>(_value + d * (shift ? kFineValuePerRadian : kValuePerRadian)));
    } else {
        return;
    }
    anchorAt(e);
}

void ZCtrlPoti::mouseWheel(ZWheelEvent& e) {
    changeValue(static_cast<float>(static_cast<double>(_value) + e.delta * static_cast<double>(kWheelStep)));
    invalidateAll();
}

void ZCtrlPoti::showHover(bool shown) {
    ZGraphicBase* hover = findDepthFirst(&_graphics, "Hover");
    if (!hover)
        return;
    if (shown)
        hover->show();
    else
        hover->hide();
    hover->refresh();
}

void ZCtrlPoti::mouseEnter(ZMouseEvent&) {
    showHover(true);
}

void ZCtrlPoti::mouseLeave(ZMouseEvent&) {
    showHover(false);
}
