#pragma once

#include "CPPtrArray.h"
#include "EQNode.h"
#include "ZGraphicLineBase.h"

// The magnitude response of a set of EQ bands as a white antialiased curve over a logarithmic
// frequency axis (20 Hz .. 20 kHz) and a linear decibel axis (-24 .. +24 dB, +24 at the top).
// The bands are EQNode filter models evaluated at every column, not the audio engine's filters.
class ZGraphicEQ : public ZGraphicLineBase {
public:
    explicit ZGraphicEQ(ZGraphicBase* parent = nullptr, const char* name = nullptr);
    // The display range and copies of the nodes (filter fields and sections, no markers).
    ZGraphicEQ(const ZGraphicEQ& other);
    ZGraphicEQ& operator=(const ZGraphicEQ&) = delete;
    ~ZGraphicEQ() override;
    ZGUI_CLASS(ZGraphicEQ, ZGraphicLineBase)

    bool render(CPImage* target, CPImage* source) override;
    ZGraphicBase* clone() const override { return new ZGraphicEQ(*this); }

    // The curve in dB at a frequency: the negated decibel magnitude of every enabled node with a
    // frequency other than 0; 0 dB without nodes.
    float response(float frequency) const;
    // The axes. freqAtX and xOfFreq need a width above 1, xOfFreq a positive frequency, dbAtY a
    // height above 0 (asserted).
    float freqAtX(float x) const;
    float xOfFreq(float hz) const;
    float dbAtY(float y) const;
    float yOfResponse(float hz) const;

    CPAutoPtrArray<EQNode>& nodes() { return _nodes; }
    const CPAutoPtrArray<EQNode>& nodes() const { return _nodes; }
    float minFrequency() const { return _minFrequency; }
    float maxFrequency() const { return _maxFrequency; }
    float minDb() const { return _minDb; }
    float maxDb() const { return _maxDb; }

private:
    CPAutoPtrArray<EQNode> _nodes;
    float _minFrequency = 20.0f;
    float _maxFrequency = 20000.0f;
    float _minDb = -24.0f;
    float _maxDb = 24.0f;
};
