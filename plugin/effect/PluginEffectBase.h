// The layer between the VST 2 base and the reverb effect: it learns whether the host supplies
// idle calls, forwards the hosts' mouse-wheel message to the editor and asks for the keys.
#pragma once

#include "AudioEffectX.h"

class PluginEffectBase : public AudioEffectX {
public:
    PluginEffectBase(vst::audioMasterCallback audioMaster, vst::VstInt32 numPrograms,
                     vst::VstInt32 numParams);

    // 'stCA' / 'Whee' with the wheel distance in floatArg goes to the editor's onWheel.
    vst::VstIntPtr vendorSpecific(vst::VstInt32 lArg, vst::VstIntPtr lArg2, void* ptr,
                                  float floatArg) override;
    bool keysRequired() override { return true; }

    // The host's answer to canHostDo("supplyIdle"), taken at construction.
    bool hostSuppliesIdle = false;
};
