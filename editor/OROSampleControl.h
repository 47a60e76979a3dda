#pragma once

#include "ZCtrlBase.h"

class OROGraphicSample;
struct IRViewInfo;

// A panel that shows an impulse response: its file name in the text "~FileText" and the
// waveform of its first OROGraphicSample. It receives the window's impulse-response signals.
class OROSampleControl : public ZCtrlBase {
public:
    explicit OROSampleControl(ZCtrlBase* parent = nullptr, const char* name = nullptr)
        : ZCtrlBase(parent, name) {}
    OROSampleControl(const OROSampleControl& other) = default;
    OROSampleControl& operator=(const OROSampleControl&) = delete;
    ~OROSampleControl() override;
    ZGUI_CLASS(OROSampleControl, ZCtrlBase)

    ZCtrlBase* clone() const override { return new OROSampleControl(*this); }

    // Signal callback; argument: an IRViewInfo. Shows the record's file name and channel, and has
    // the waveform drawn again from the effect's current response.
    static void showIR(void* context, void* argument);
    void showIR(const IRViewInfo& info);
    // Mirrors the waveform left to right (nothing without one).
    void setReversed(bool reversed);

    OROGraphicSample* sampleGraphic();
};
