/*
 * Models one equaliser band as second-order filter coefficients and evaluates their response. Most
 * setters only store a field; updateCoefficients then derives the coefficients from type, gain, Q
 * and order, and keeps the extra sections of an even order in step. squaredMagnitude multiplies
 * the responses of the node and those sections, so it reflects a changed field only after
 * updateCoefficients has run.
 */
#include "EQNode.h"

#include "ZGraphicBase.h"
#include "ZGraphicEQ.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The inverse of the notch gain: the section's a1 is scaled by it.
constexpr float kNotchDepth = 31.622782f;

float finiteOrZero(float v) {
    // Only NaN is replaced; infinity passes. A NaN Q would fail every comparison in clampQ and
    // reach the coefficients.
    return std::isnan(v) ? 0.0f : v;
}

} // namespace

EQNode::EQNode(ZGraphicEQ* owner) {
    if (owner)
        owner->nodes().push_back(this);
    _q = minQ();
    updateCoefficients(1, -1);
}

EQNode::EQNode(const EQNode& source, SectionTag) : _isSection(true) {
    copyFilterFields(source);
}

EQNode::~EQNode() {
    setNormalGraphic(nullptr);
    setSelectedGraphic(nullptr);
}

EQNode* EQNode::copy() const {
    auto* c = new EQNode(nullptr);
    c->copyFilterFields(*this);
    c->_isSection = _isSection;
    for (EQNode* s : _sections)
        c->_sections.push_back(new EQNode(*s, SectionTag()));
    return c;
}

void EQNode::copyFilterFields(const EQNode& source) {
    _gain = source._gain;
    _type = source._type;
    _order = source._order;
    _enabled = source._enabled;
    _frequency = source._frequency;
    _q = source._q;
    for (int i = 0; i < 6; ++i)
        _coefficients[i] = source._coefficients[i];
}

void EQNode::setGain(float g) {
    _gain = g > 0.0f ? g : 0.0f;
}

void EQNode::setOrder(int order) {
    // Limited before the cast, since 256 would wrap to 0 in eight bits and updateCoefficients
    // divides by the order.
    _order = static_cast<std::uint8_t>(order < 1 ? 1 : (order > 255 ? 255 : order));
}

void EQNode::setFrequency(float hz) {
    _frequency = finiteOrZero(hz);
}

void EQNode::setQ(float q) {
    _q = finiteOrZero(q);
}

void EQNode::setGraphic(ZGraphicBase*& slot, ZGraphicBase* g) {
    // Setting the held marker again must not release it, or the slot would keep a pointer whose
    // reference is gone.
    if (slot == g)
        return;
    if (slot)
        slot->release();
    slot = g;
}

void EQNode::setNormalGraphic(ZGraphicBase* g) {
    setGraphic(_normalGraphic, g);
}

void EQNode::setSelectedGraphic(ZGraphicBase* g) {
    setGraphic(_selectedGraphic, g);
}

float EQNode::gainDb() const {
    return _gain == 0.0f ? 0.0f : -20.0f * std::log10(_gain);
}

void EQNode::setGainDb(float dB) {
    _gain = std::pow(10.0f, -0.05f * finiteOrZero(dB));
    // This can overwrite the gain just set: a low pass returns it to 1 and a notch to kNotchGain.
    updateCoefficients(1, -1);
}

float EQNode::minQ() const {
    switch (_type) {
    case kLowPass:
    case kHighPass:
        return 1.0f;
    case kNotch:
        // With kNotchGain the logarithm is -1.5, so Q runs from 75 here to 750 in maxQ.
        return _gain == 0.0f ? 25.0f : -50.0f * std::log10(_gain);
    case kLowShelf:
    case kHighShelf:
        return 0.7f;
    default:
        return 0.5f;
    }
}

float EQNode::maxQ() const {
    switch (_type) {
    case kNotch:
        return _gain == 0.0f ? 250.0f : -500.0f * std::log10(_gain);
    case kLowShelf:
    case kHighShelf:
        return 2.0f;
    default:
        return 20.0f;
    }
}

float EQNode::clampQ() const {
    if (_q > maxQ())
        return maxQ();
    if (_q < 0.01f)
        return 0.01f;
    if (_q < minQ())
        return minQ();
    return _q;
}

void EQNode::updateCoefficients(int k, int n) {
    float& b0 = _coefficients[0];
    float& b1 = _coefficients[1];
    float& b2 = _coefficients[2];
    float& a0 = _coefficients[3];
    float& a1 = _coefficients[4];
    float& a2 = _coefficients[5];
    b0 = a0 = b2 = a2 = 1.0f;
    if (n <= 0)
        n = _order;
    // A notch's Q limits follow its gain factor, which it fixes: fixed first, its limits are
    // always those of the notch (with the set gain a gain factor of 1 would limit Q to 0).
    if (_type == kNotch)
        _gain = kNotchGain;
    // The Butterworth damping of section k of an n-th order cascade, scaled by 1 / Q.
    const float d = static_cast<float>(2.0 * std::sin((2 * k - 1) * kPi / (2.0 * n))) / clampQ();
    // For order 4 the damping before division by Q is 0.765 for k = 1 and 1.848 for k = 2. Equal
    // b1 and a1 make a flat section, which the cases below alter.
    b1 = a1 = d;
    float& g = _gain;
    switch (_type) {
    case kBandPass:
        g = 1.0f;
        b0 = 0.0f;
        b2 = 0.0f;
        break;
    case kBell:
        // At w = 1 the other terms cancel and the magnitude is b1 / a1, which is g in both
        // branches: g = 0.5 doubles a1, g = 2 doubles b1.
        if (g > 0.0f && g < 1.0f)
            a1 = d / g;
        else
            b1 = g * d;
        break;
    case kLowPass:
        g = 1.0f;
        b1 = 0.0f;
        b2 = 0.0f;
        break;
    case kHighPass:
        g = 1.0f;
        b0 = 0.0f;
        b1 = 0.0f;
        break;
    case kNotch:
        g = kNotchGain;
        a1 = d * kNotchDepth;
        break;
    case kLowShelf:
        if (g > 0.0f && g < 1.0f) {
            // At w = 0 the magnitude is b0 / a0, again g: a factor of 0.25 gives a0 = 4 and a1 =
            // 2d. The high shelf does the same with the s^2 terms, for high w.
            a0 = 1.0f / g;
            a1 = std::sqrt(1.0f / g) * d;
        } else {
            b0 = g;
            b1 = std::sqrt(g) * d;
        }
        break;
    case kHighShelf:
        if (g > 0.0f && g < 1.0f) {
            a2 = 1.0f / g;
            a1 = std::sqrt(1.0f / g) * d;
        } else {
            b2 = g;
            b1 = std::sqrt(g) * d;
        }
        break;
    default:
        break; // flat
    }
    // An extra section has no sections of its own, which ends the recursion.
    if (_isSection)
        return;
    // An odd order has no pairing into second-order sections: the node stays one section.
    const int extra = _order % 2 == 0 ? _order / 2 - 1 : 0;
    // Order 8 needs 3 extra sections, order 2 none. They are rebuilt only when the count changes.
    if (static_cast<int>(_sections.size()) != extra) {
        _sections.clear();
        for (int j = 0; j < extra; ++j)
            _sections.push_back(new EQNode(*this, SectionTag()));
    }
    // Each section follows the node's current fields, not those it was made with.
    for (int j = 0; j < extra; ++j) {
        EQNode* s = _sections[static_cast<std::size_t>(j)];
        s->copyFilterFields(*this);
        // The node itself is section 1, so the extra ones start at 2.
        s->updateCoefficients(j + 2, n);
    }
}

double EQNode::sectionSquaredMagnitude(double w2) const {
    const double b0 = _coefficients[0], b1 = _coefficients[1], b2 = _coefficients[2];
    const double a0 = _coefficients[3], a1 = _coefficients[4], a2 = _coefficients[5];
    // With s = jw, s^2 is -w2, so b0 and b2 form the real part and b1 the imaginary one. A low
    // pass of order 2 with Q 1 has a1 = 1.414 and gives 0.5 at w2 = 1, about -3 dB.
    const double nr = b0 - w2 * b2;
    const double dr = a0 - w2 * a2;
    return (nr * nr + b1 * b1 * w2) / (dr * dr + a1 * a1 * w2);
}

double EQNode::squaredMagnitude(double w) const {
    const double w2 = w * w;
    double p = sectionSquaredMagnitude(w2);
    for (const EQNode* s : _sections)
        p *= s->sectionSquaredMagnitude(w2);
    return p;
}
