// The module's two exported entry points. VSTPluginMain is what Linux hosts look for first;
// main is the classic name. Both create one effect per call.
#include "ModuleResources.h"
#include "PluginEnvironment.h"
#include "ReverbEditor.h"
#include "ReverbEffect.h"

#include <new>

using namespace vst;

namespace {

// The module's attachment to the process: made at the first entry call (there is no attach
// notification), undone when the module is unloaded, before the process-wide objects it used
// (they were made during its construction, so they go after it).
struct ModuleAttachment {
    ModuleAttachment() {
        setModuleInstance(&ondevarModuleResources());
        installReverbEditor();
        loadGuiResources();
    }
    ~ModuleAttachment() { releaseGuiResources(); }
    ModuleAttachment(const ModuleAttachment&) = delete;
    ModuleAttachment& operator=(const ModuleAttachment&) = delete;
};

void attachModule() {
    static ModuleAttachment attachment;
}

AEffect* createEffect(audioMasterCallback audioMaster) {
    if (audioMaster == nullptr)
        return nullptr;
    // A host that does not answer the version query gets no effect.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // No exception may cross into the host.
    try {
        attachModule();
        ReverbEffect* effect = new (std::nothrow) ReverbEffect(audioMaster);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
// The same function under its classic name: main cannot be declared as such in C++.
__attribute__((visibility("default"), alias("VSTPluginMain"))) AEffect*
ondevarMain(audioMasterCallback audioMaster) asm("main");
}

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    return createEffect(audioMaster);
}
