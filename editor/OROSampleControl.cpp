/*
 * Hands an impulse-response record from the signal to the panel's text and waveform, which are
 * looked up on each call, so that a layout without one of them still shows the other.
 */
#include "OROSampleControl.h"

#include "IRViewInfo.h"
#include "OROGraphicSample.h"
#include "ZGraphicText.h"

OROSampleControl::~OROSampleControl() = default;

OROGraphicSample* OROSampleControl::sampleGraphic() {
    return static_cast<OROGraphicSample*>(_graphics.findChildOfClass("OROGraphicSample"));
}

void OROSampleControl::showIR(void* context, void* argument) {
    if (context && argument)
        static_cast<OROSampleControl*>(context)->showIR(*static_cast<const IRViewInfo*>(argument));
}

void OROSampleControl::showIR(const IRViewInfo& info) {
    if (ZGraphicBase* text = _graphics.findChild("~FileText", "ZGraphicText"))
        static_cast<ZGraphicText*>(text)->setText(info.file.name());
    if (OROGraphicSample* sample = sampleGraphic()) {
        sample->setChannel(info.channel);
        // The rendered image is dropped before the repaint, so the waveform is drawn for the new
        // channel.
        sample->releaseRenderedImage();
        sample->invalidateAll();
    }
}

void OROSampleControl::setReversed(bool reversed) {
    if (OROGraphicSample* sample = sampleGraphic())
        sample->setReversed(reversed);
}
