// The engine's output equaliser: a low shelf, two peaks and a high shelf per channel, designed
// from the host parameters HS, M1, M2 and LS (frequency, gain, Q, on/off) and EQ OnOff.
#pragma once

#include "PeakSection.h"
#include "ShelfSection.h"

class EqualiserStage {
public:
    enum class Band { LowShelf, Mid1, Mid2, HighShelf };

    // Designs one band on both channels from params (the host parameters 0-60) at sampleRate.
    // A band is flat while it or EQ OnOff is off, and while an imported response plays.
    void design(Band band, const float* params, float sampleRate, bool playImportIR);
    // Every band, in the order high shelf, M1, M2, low shelf.
    void designAll(const float* params, float sampleRate, bool playImportIR);

    void clear();
    // Once per block: recursive state below limit is set to 0.
    void flushBelow(float limit);

    // One stereo sample through the low shelf, M1, M2 and the high shelf.
    void process(float& left, float& right) {
        float eL = _lowShelf[0].low(left);
        float eR = _lowShelf[1].low(right);
        eL = _peakM1[0].process(eL);
        eR = _peakM1[1].process(eR);
        eL = _peakM2[0].process(eL);
        eR = _peakM2[1].process(eR);
        left = _highShelf[0].high(eL);
        right = _highShelf[1].high(eR);
    }

private:
    ShelfSection _lowShelf[2];
    ShelfSection _highShelf[2];
    PeakSection _peakM1[2];
    PeakSection _peakM2[2];
};
