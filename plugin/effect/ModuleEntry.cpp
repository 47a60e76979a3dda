// The module's two exported entry points. VSTPluginMain is what Linux hosts look for first;
// main is the classic name. Both create one effect per call.
#include "ReverbEffect.h"

#include <new>

using namespace vst;

namespace {

AEffect* createEffect(audioMasterCallback audioMaster) {
    if (audioMaster == nullptr)
        return nullptr;
    // A host that does not answer the version query gets no effect.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // No exception may cross into the host.
    try {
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
