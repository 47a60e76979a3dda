/*
 * Turns normalised host parameters into filter settings for the equaliser's four bands. Each
 * design call converts a band's frequency, its gain and, for the mid bands, its Q, then gives the
 * left and right sections the same values; only their running state differs. Switching a band off
 * changes just its gain to 0 dB, so the section stays in the signal path and its frequency is
 * still designed.
 */
#include "EqualiserStage.h"

#include "ParamTables.h"
#include "ParamValues.h"

#include <cmath>

namespace {

float value(const float* params, ParamId id) {
    return params[toIndex(id)];
}

// The EQ corner 20 x 1000^v Hz, rounded to single precision.
float eqFrequency(float v) {
    // 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20 kHz.
    return static_cast<float>(20.0 * std::pow(1000.0, static_cast<double>(v)));
}

float eqInvQ(float v) {
    // Q runs from 0.5 at v = 0 to 20 at v = 1, so the result falls from 2 to 0.05.
    return 1.0f / (0.5f * std::pow(40.0f, v));
}

// The band's gain, +-12 dB, or 0 while the band or the whole equaliser is off.
float bandGainDb(const float* params, ParamId gain, ParamId onOff, bool playImportIR) {
    // All three conditions must hold for a gain other than 0 dB; a value of 0.75 then gives (0.75
    // - 0.5) * 24 = 6 dB.
    if (isSwitchOn(value(params, ParamId::EQOnOff)) && !playImportIR && isSwitchOn(value(params, onOff)))
        return (value(params, gain) - 0.5f) * 24.0f;
    return 0.0f;
}

// A mid band from its frequency, Q, gain and on/off parameters.
void designPeak(PeakSection (&band)[2], const float* params, float sampleRate, bool playImportIR, ParamId freq,
                ParamId q, ParamId gain, ParamId onOff) {
    // The frequency as a fraction of half the sample rate: 12 kHz at 48 kHz gives 0.5.
    const float w = 2.0f * eqFrequency(value(params, freq)) / sampleRate;
    const float invQ = eqInvQ(value(params, q));
    const float dB = bandGainDb(params, gain, onOff, playImportIR);
    for (auto& s : band)
        s.design(w, invQ, dB);
}

} // namespace

void EqualiserStage::design(Band band, const float* params, float sampleRate, bool playImportIR) {
    switch (band) {
    case Band::LowShelf: {
        const float w = 2.0f * eqFrequency(value(params, ParamId::LSFreq)) / sampleRate;
        const float dB = bandGainDb(params, ParamId::LSGain, ParamId::LSOnOff, playImportIR);
        for (auto& s : _lowShelf)
            s.designLow(w, dB);
        break;
    }
    case Band::HighShelf: {
        const float w = 2.0f * eqFrequency(value(params, ParamId::HSFreq)) / sampleRate;
        const float dB = bandGainDb(params, ParamId::HSGain, ParamId::HSOnOff, playImportIR);
        for (auto& s : _highShelf)
            s.designHigh(w, dB);
        break;
    }
    case Band::Mid1:
        designPeak(_peakM1, params, sampleRate, playImportIR, ParamId::M1Freq, ParamId::M1Q, ParamId::M1Gain,
                   ParamId::M1OnOff);
        break;
    case Band::Mid2:
        designPeak(_peakM2, params, sampleRate, playImportIR, ParamId::M2Freq, ParamId::M2Q, ParamId::M2Gain,
                   ParamId::M2OnOff);
        break;
    }
}

// EQOnOff, playImportIR and the sample rate enter every band, so a change to one of them needs
// this full pass; a band's own parameters need only design() for that band.
void EqualiserStage::designAll(const float* params, float sampleRate, bool playImportIR) {
    design(Band::HighShelf, params, sampleRate, playImportIR);
    design(Band::Mid1, params, sampleRate, playImportIR);
    design(Band::Mid2, params, sampleRate, playImportIR);
    design(Band::LowShelf, params, sampleRate, playImportIR);
}

void EqualiserStage::clear() {
    for (int ch = 0; ch < 2; ++ch) {
        _lowShelf[ch].clear();
        _highShelf[ch].clear();
        _peakM1[ch].clear();
        _peakM2[ch].clear();
    }
}

void EqualiserStage::flushBelow(float limit) {
    for (int ch = 0; ch < 2; ++ch) {
        _lowShelf[ch].flushBelow(limit);
        _highShelf[ch].flushBelow(limit);
        _peakM1[ch].flushBelow(limit);
        _peakM2[ch].flushBelow(limit);
    }
}
