// The impulse-response views: the records the window sends to its waveform panels, the channel
// buttons, the format and length texts and the stereo-mode buttons.
#include "OROWindow.h"

#include "IRViewInfo.h"
#include "OROEnvelope.h"
#include "OROSampleControl.h"
#include "ParamValues.h"
#include "ReverbEffect.h"
#include "ZCtrlButton.h"
#include "ZGraphicText.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A model of this many channels or fewer holds a single stereo pair.
constexpr int kStereoChannels = 2;
// What the true-stereo views show at most.
constexpr int kTrueStereoChannels = 4;

// The first control of class cls inside the page named pageName (searched from the window).
template <class T> T* firstInPage(const OROWindow& window, const char* pageName, const char* cls) {
    ZCtrlBase* page = window.findPage(pageName);
    return page != nullptr ? static_cast<T*>(page->findChildOfClass(cls)) : nullptr;
}

OROSampleControl* sampleControlIn(const OROWindow& window, const char* pageName) {
    return firstInPage<OROSampleControl>(window, pageName, "OROSampleControl");
}

// Shows "shown/count" in the first text graphic of the button buttonName.
void showChannelText(OROWindow& window, const char* buttonName, int shown, int count) {
    ZCtrlBase* button = window.findButton(buttonName);
    if (button == nullptr)
        return;
    ZGraphicBase* text = button->graphics().findChildOfClass("ZGraphicText");
    if (text == nullptr)
        return;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d/%d", shown, count);
    static_cast<ZGraphicText*>(text)->setText(buffer);
}

// "%.1f" of a value in a text after prefix and before suffix.
std::string formatOneDecimal(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The index into the model's channels of shown channel `channel` of the view: in the stereo
// view a 4-channel (true-stereo) model shows its direct paths 0 and 3, and a 6-channel model its
// stereo pair in channels 4 and 5.
int modelViewChannel(int channel, int modelChannels, bool trueStereo) {
    if (trueStereo)
        return channel;
    if (modelChannels >= 5)
        return channel + 4;
    if (modelChannels == 4 && channel == 1)
        return 3;
    return channel;
}

// The record of an impulse response for the views of window.
IRViewInfo viewInfo(const IRInfo& info, OROWindow* window, int channel) {
    IRViewInfo view;
    view.samples = info.samples;
    view.channels = info.channels;
    view.length = info.length;
    view.sampleRate = info.sampleRate;
    view.window = window;
    view.channel = channel;
    return view;
}

} // namespace

int OROWindow::modelChannelCount() const {
    const int channels = _effect->loadedModelStore().channelCount();
    const bool trueStereo = isSwitchOn(_effect->getParameter(toIndex(ParamId::IRStereoMode)));
    return std::min(channels, trueStereo ? kTrueStereoChannels : kStereoChannels);
}

int OROWindow::importChannelCount() const {
    const int channels = _effect->importedModelStore().channelCount();
    if (!isSwitchOn(_effect->getParameter(toIndex(ParamId::ImportStereoSwitch))))
        return std::min(channels, kStereoChannels);
    return channels;
}

void OROWindow::updateModelIRViews() {
    IRInfo info;
    info.sampleRate = 44100;
    _effect->getModelIRInfo(info);
    _modelIRSeconds = info.sampleRate != 0 ? static_cast<float>(info.length) / static_cast<float>(info.sampleRate)
                                           : 0.0f;

    const int count = modelChannelCount();
    if (_modelChannel >= count || _modelChannel < 0)
        _modelChannel = 0;
    const int shown = _modelChannel;
    for (const char* name : {"~BTRTChannel", "~BTERChannel", "~BTEnvChannel"})
        showChannelText(*this, name, shown + 1, count);

    const bool trueStereo = isSwitchOn(_effect->getParameter(toIndex(ParamId::IRStereoMode)));
    IRViewInfo view = viewInfo(info, this, modelViewChannel(shown, info.channels, trueStereo));
    view.file = CPFileInfo(_effect->getParameterString(toIndex(ParamId::ModFileName)));
    _modelIRChanged.emit(&view);
}

void OROWindow::updateImportIRViews() {
    IRInfo info;
    info.sampleRate = 44100;
    _effect->getImportIRInfo(info);

    const int count = importChannelCount();
    if (_importChannel >= count || _importChannel < 0)
        _importChannel = 0;
    const int shown = _importChannel;
    showChannelText(*this, "~BTPIChannel", shown + 1, count);

    IRViewInfo view = viewInfo(info, this, shown);
    _importIRChanged.emit(&view);
}

void OROWindow::updateIRInfo() {
    const ModelStore& model = _effect->loadedModelStore();
    const int channels = model.channelCount();
    const int mode = revMode();

    std::string format;
    if (mode == 3) {
        // No impulse response in use: "ORO" names the algorithmic reverb.
        format = "ORO - True Stereo";
    } else {
        std::string kind;
        std::string layout;
        if (channels == 0) {
            kind = "no IR loaded";
        } else {
            kind = modelTableIsScrambled(model.fileTable()) ? std::string("HDIR")
                                                             : formatOneDecimal("%.1f kHz", model.sampleRate() * 0.001);
            layout = channels == kStereoChannels ? " - Stereo" : " - True Stereo";
        }
        if (mode == 1)
            format = kind + "/ORO" + layout;
        else if (mode == 2)
            format = "ORO/" + kind + layout;
        else
            format = kind + layout;
    }
    showFieldText("~PresetFormat", format);

    for (const char* name : {"~BTERStereoMode", "~BTRTStereoMode", "~BTEnvStereoMode"})
        enableStereoModeButton(name, channels);

    showFieldText("~PresetLength", mode == 3 ? std::string("no IR in use")
                                                     : formatOneDecimal("%.1f sec", _modelIRSeconds));

    const std::string length = formatOneDecimal("Length: %.1f sec", _modelIRSeconds);
    for (const char* page : {"~PageEditEarly", "~PageEditTail"}) {
        OROSampleControl* panel = sampleControlIn(*this, page);
        if (panel == nullptr)
            continue;
        // Re-aligned after the change of size: the text is right-aligned in its panel.
        if (ZGraphicBase* text = panel->graphics().findChild("~IRLength", "ZGraphicText"))
            showText(static_cast<ZGraphicText*>(text), length);
    }
}

void OROWindow::enableStereoModeButton(const char* name, int modelChannels) {
    auto* button = static_cast<ZCtrlButton*>(findButton(name));
    if (button == nullptr)
        return;
    // The button always shows IRStereoMode: a stereo model only makes it unavailable, so that
    // the setting comes back with the next true-stereo model.
    button->setValue(isSwitchOn(_effect->getParameter(toIndex(ParamId::IRStereoMode))) ? 1 : 0);
    const bool available = modelChannels > kStereoChannels;
    button->setSelectable(available);
    button->setMouseSelectable(available);
}

void OROWindow::showReversed(bool on) {
    for (const char* page : {"~PageEditEarly", "~PageEditTail", "~PageEditEnvelope"}) {
        if (OROSampleControl* panel = sampleControlIn(*this, page))
            panel->setReversed(on);
    }
    if (auto* envelope = firstInPage<OROEnvelope>(*this, "~PageEditEnvelope", "OROEnvelope"))
        envelope->setReversed(on);
}
