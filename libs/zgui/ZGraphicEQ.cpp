/*
 * Plots the combined response of the EQ nodes as a curve one segment per column. For each column
 * render turns x into a frequency, asks response for the decibels there and maps them to a row,
 * then the base's render finishes the white curve. The axis functions divide by the display
 * ranges, so render checks these first.
 */
#include "ZGraphicEQ.h"

#include "CPAssert.h"
#include "CPImage.h"

#include <cmath>

ZGraphicEQ::ZGraphicEQ(ZGraphicBase* parent, const char* name) : ZGraphicLineBase(parent, name) {
    setImage("#EQ");
}

ZGraphicEQ::ZGraphicEQ(const ZGraphicEQ& other)
    : ZGraphicLineBase(other), _minFrequency(other._minFrequency), _maxFrequency(other._maxFrequency),
      _minDb(other._minDb), _maxDb(other._maxDb) {
    // The nodes are copied one by one, so the two graphics can change their bands independently.
    for (const EQNode* node : other._nodes)
        _nodes.push_back(node->copy());
}

ZGraphicEQ::~ZGraphicEQ() = default;

float ZGraphicEQ::response(float frequency) const {
    double p = 1.0;
    for (const EQNode* node : _nodes) {
        // The node's frequency is the divisor below, so 0 has to be skipped.
        if (!node->enabled() || node->frequency() == 0.0f)
            continue;
        p *= node->squaredMagnitude(static_cast<double>(frequency) / node->frequency());
    }
    // The product holds squared magnitudes, hence the root; a product of 4 gives about -6 dB.
    return static_cast<float>(-20.0 * std::log10(std::sqrt(p)));
}

float ZGraphicEQ::freqAtX(float x) const {
    CP_ASSERT(width() > 1, "width()>1", "ZGraphicEQ");
    // Equal pixel steps multiply the frequency by equal factors: at width 101, x 50 gives 20 x
    // sqrt(1000), about 632 Hz.
    return _minFrequency * std::pow(_maxFrequency / _minFrequency, x / static_cast<float>(width() - 1));
}

float ZGraphicEQ::xOfFreq(float hz) const {
    CP_ASSERT(hz > 0.0f, "freq>0", "ZGraphicEQ");
    CP_ASSERT(width() > 1, "width()>1", "ZGraphicEQ");
    return static_cast<float>(width() - 1) * std::log(hz / _minFrequency) /
           std::log(_maxFrequency / _minFrequency);
}

float ZGraphicEQ::dbAtY(float y) const {
    CP_ASSERT(height() > 0, "height()>0", "ZGraphicEQ");
    return (_maxDb - _minDb) * (static_cast<float>(height()) - y) / static_cast<float>(height()) + _minDb;
}

float ZGraphicEQ::yOfResponse(float hz) const {
    const float h = static_cast<float>(height());
    // With the default range, +24 dB lands on row 0, 0 dB on h / 2 and -24 dB on h.
    return h - (response(hz) - _minDb) / (_maxDb - _minDb) * h;
}

bool ZGraphicEQ::render(CPImage* target, CPImage* source) {
    const int w = width();
    const int h = height();
    // Written as negated comparisons so that a nan range is refused too; w < 2 would trip the
    // assertion in freqAtX.
    if (!(_maxDb - _minDb > 0.0f) || !(_maxFrequency - _minFrequency > 0.0f) || !(_minFrequency > 0.0f) ||
        w < 2 || h < 1)
        return false;
    target->bitmap()->resize(w, h);
    target->bitmap()->fill(0);
    const uint32_t white = 0xFFFFFFFFu;
    float previous = yOfResponse(freqAtX(0.0f));
    for (int x = 1; x < w; ++x) {
        const float y = yOfResponse(freqAtX(static_cast<float>(x)));
        drawLine(&white, target, static_cast<float>(x - 1), previous, static_cast<float>(x), y);
        previous = y;
    }
    return ZGraphicLineBase::render(target, source);
}
