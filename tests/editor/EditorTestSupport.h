// A scripted host for effects with their editor, driven directly on the headless backend.
#pragma once

#include "CPTimer.h"
#include "ModuleResources.h"
#include "ReverbEditor.h"
#include "ReverbEffect.h"
#include "StateTestSupport.h"
#include "os/CPOSBackend.h"

#include <memory>
#include <string>
#include <vector>

struct EditorTestHost {
    bool suppliesIdle = false;
    int processLevel = vst::kVstProcessLevelUser;
    std::vector<std::string> log; // "begin 3", "automate 3", "end 3"
    int beginEdits = 0;
    int endEdits = 0;
    int updateDisplays = 0; // the host was asked to refresh its display of the parameters
};
inline EditorTestHost gEditorHost;

inline vst::VstIntPtr editorHostCallback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr,
                                         void* ptr, float) {
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterGetCurrentProcessLevel:
        return gEditorHost.processLevel;
    case vst::audioMasterCanDo:
        return gEditorHost.suppliesIdle && ptr != nullptr && std::string(static_cast<const char*>(ptr)) == "supplyIdle";
    case vst::audioMasterBeginEdit:
        ++gEditorHost.beginEdits;
        gEditorHost.log.push_back("begin " + std::to_string(index));
        return 1;
    case vst::audioMasterEndEdit:
        ++gEditorHost.endEdits;
        gEditorHost.log.push_back("end " + std::to_string(index));
        return 1;
    case vst::audioMasterUpdateDisplay:
        ++gEditorHost.updateDisplays;
        return 1;
    case vst::audioMasterAutomate:
        gEditorHost.log.push_back("automate " + std::to_string(index));
        return 0;
    default:
        return 0;
    }
}

// The clock of the timers and of every idle call, set by the tests.
inline std::uint64_t gEditorNow = 1000;
inline std::uint64_t editorTestClock() {
    return gEditorNow;
}

// An effect made as the module makes it: with the module's resources and its editor.
inline std::unique_ptr<ReverbEffect> makeEffectWithEditor() {
    setModuleInstance(&ondevarModuleResources());
    installReverbEditor();
    return std::make_unique<ReverbEffect>(editorHostCallback);
}

inline PluginEditor* editorOf(ReverbEffect& effect) {
    return static_cast<PluginEditor*>(effect.getEditor());
}

// A fresh recording host, the test clock at 1000 and the headless backend, for one test.
inline void beginHeadlessEditorTest() {
    gEditorHost = EditorTestHost();
    gEditorNow = 1000;
    CPOSTimer::setClock(&editorTestClock);
    cposSetBackendPreference("headless");
}

inline void endHeadlessEditorTest() {
    CPOSTimer::setClock(nullptr);
    cposSetBackendPreference(nullptr);
}
