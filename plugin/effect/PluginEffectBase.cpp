/*
 * Asks the host at construction whether it supplies idle calls, and hands the wheel message to the
 * editor; any other vendor message, or a wheel without an editor, is answered with 0.
 */
#include "PluginEffectBase.h"

#include "AEffEditor.h"

using namespace vst;

namespace {
constexpr VstInt32 kWheelVendor = fourCC('s', 't', 'C', 'A');
constexpr VstIntPtr kWheelMessage = fourCC('W', 'h', 'e', 'e');
} // namespace

PluginEffectBase::PluginEffectBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams) {
    char supplyIdle[] = "supplyIdle";
    hostSuppliesIdle = canHostDo(supplyIdle) != 0;
}

VstIntPtr PluginEffectBase::vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* /*ptr*/, float floatArg) {
    if (editor != nullptr && lArg == kWheelVendor && lArg2 == kWheelMessage)
        return editor->onWheel(floatArg) ? 1 : 0;
    return 0;
}
