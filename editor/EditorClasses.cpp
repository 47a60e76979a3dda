// The editor's classes for the GUI class factory. The window entry follows the framework's own
// "ZWindow", which the factory finds first, so layouts keep getting the framework's window.

#include "EditorClasses.h"

#include "ZGUIObject.h"
#include "ZWindow.h"

// The preset and audio-file browsers.
#include "OROAudioFileBrowser.h"
#include "OROPresetBrowser.h"

// The envelope, gate and delay controls.
#include "ORODelayControl.h"
#include "OROEnvelope.h"
#include "OROGateControl.h"

// The impulse-response panels and the EQ control.
#include "OROEQControl.h"
#include "OROGraphicSample.h"
#include "OROSampleControl.h"

#include <iterator>

namespace {

template <class C> ZGUIObject* createObject() {
    return new C();
}

// In registration order. A class without a create function is registered by name only: its
// elements are reported and skipped like unknown ones until the class exists.
const EditorClass kEditorClasses[] = {
    {"ZWindow", &createObject<ZWindow>},
    {"OROPresetBrowser", &createObject<OROPresetBrowser>},
    {"OROAudioFileBrowser", &createObject<OROAudioFileBrowser>},
    {"OROSampleControl", &createObject<OROSampleControl>},
    {"OROEQControl", &createObject<OROEQControl>},
    {"OROGateControl", &OROGateControl::create},
    {"ORODelayControl", &ORODelayControl::create},
    {"OROGraphicSample", &createObject<OROGraphicSample>},
    {"OROEnvelope", &OROEnvelope::create},
};

} // namespace

const EditorClass* editorClasses(int& count) {
    count = static_cast<int>(std::size(kEditorClasses));
    return kEditorClasses;
}
