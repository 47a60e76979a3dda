#pragma once

#include "CPPtrArray.h"

#include <cstdint>

class ZGraphicBase;
class ZGraphicEQ;

// One band of an EQ graph: an analogue filter model normalised to its frequency, a second-order
// section H(s) = (b0 + b1 s + b2 s^2) / (a0 + a1 s + a2 s^2), or a Butterworth-damped cascade of
// order / 2 of them. Only a node manages the extra sections of its cascade, and only for an even
// order; an extra section carries the filter fields alone. The graph draws the negated decibel
// magnitude, so the gain factor is stored as 10^(-dB / 20) for a band of dB decibels.
class EQNode {
public:
    enum Type {
        kBandPass = 1,
        kBell = 2,
        kLowPass = 3,
        kHighPass = 4,
        kNotch = 5,
        kLowShelf = 6,
        kHighShelf = 7,
    };
    // The fixed gain factor of a notch section (1 / 31.622782, 30 dB).
    static constexpr float kNotchGain = 0.03162277f;

    // A flat bell of order 2 at frequency 0 (left out of the curve until a frequency is set),
    // appended to the owner's nodes when there is an owner.
    explicit EQNode(ZGraphicEQ* owner);
    EQNode(const EQNode&) = delete;
    EQNode& operator=(const EQNode&) = delete;
    // Releases the markers; deletes the extra sections.
    ~EQNode();

    // The filter fields and extra sections, no markers, no owner.
    EQNode* copy() const;

    // 0 for a gain factor of 0, else -20 log10(gain factor).
    float gainDb() const;
    // Gain factor := 10^(-dB / 20) (NaN reads as 0 dB), then the coefficients.
    void setGainDb(float dB);
    // The Q limits of the type (a notch's follow its gain factor).
    float minQ() const;
    float maxQ() const;
    // Q limited as the coefficients use it; the stored Q stays.
    float clampQ() const;
    // Section k (1-based) of an order-n cascade (n <= 0: the node's order); the node's own call
    // also brings its extra sections up to date.
    void updateCoefficients(int k, int n);

    // The plain setters store only (NaN reads as 0); updateCoefficients applies them.
    float gain() const { return _gain; }
    // Negative factors read as 0.
    void setGain(float g);
    int type() const { return _type; }
    void setType(int type) { _type = type; }
    int order() const { return _order; }
    // 1..255.
    void setOrder(int order);
    bool enabled() const { return _enabled != 0; }
    void setEnabled(bool enabled) { _enabled = enabled ? 1 : 0; }
    float frequency() const { return _frequency; }
    void setFrequency(float hz);
    float q() const { return _q; }
    void setQ(float q);

    // b0, b1, b2, a0, a1, a2.
    const float* coefficients() const { return _coefficients; }
    const CPAutoPtrArray<EQNode>& sections() const { return _sections; }
    // The product over the node and its extra sections of |H(j w)|^2 at w = f / frequency.
    double squaredMagnitude(double w) const;

    // The markers of an EQ control; the node takes over one counted reference of each.
    ZGraphicBase* normalGraphic() const { return _normalGraphic; }
    ZGraphicBase* selectedGraphic() const { return _selectedGraphic; }
    void setNormalGraphic(ZGraphicBase* g);
    void setSelectedGraphic(ZGraphicBase* g);

private:
    // An extra section with the filter fields of source.
    struct SectionTag {};
    EQNode(const EQNode& source, SectionTag);
    void copyFilterFields(const EQNode& source);
    // Releases the marker in slot and takes g's reference in its place.
    static void setGraphic(ZGraphicBase*& slot, ZGraphicBase* g);
    // The section's own response for one pixel.
    double sectionSquaredMagnitude(double w2) const;

    float _gain = 1.0f;
    int _type = kBell;
    std::uint8_t _order = 2;
    std::uint8_t _enabled = 1;
    CPAutoPtrArray<EQNode> _sections;
    float _frequency = 0.0f;
    float _q = 0.0f;
    float _coefficients[6] = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    ZGraphicBase* _normalGraphic = nullptr;
    ZGraphicBase* _selectedGraphic = nullptr;
    bool _isSection = false;
};
