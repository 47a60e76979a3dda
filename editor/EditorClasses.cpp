// The editor's classes for the GUI class factory. The window entry follows the framework's own
// "ZWindow", which the factory finds first, so layouts keep getting the framework's window.

#include "EditorClasses.h"

#include "ZGUIObject.h"
#include "ZWindow.h"

#include <iterator>

namespace {

template <class C> ZGUIObject* createObject() {
    return new C();
}

// In registration order. A class without a create function is registered by name only: its
// elements are reported and skipped like unknown ones until the class exists.
const EditorClass kEditorClasses[] = {
    {"ZWindow", &createObject<ZWindow>},
    {"OROPresetBrowser", nullptr},
    {"OROAudioFileBrowser", nullptr},
    {"OROSampleControl", nullptr},
    {"OROEQControl", nullptr},
    {"OROGateControl", nullptr},
    {"ORODelayControl", nullptr},
    {"OROGraphicSample", nullptr},
    {"OROEnvelope", nullptr},
};

} // namespace

const EditorClass* editorClasses(int& count) {
    count = static_cast<int>(std::size(kEditorClasses));
    return kEditorClasses;
}
