// A test module that asks the host everything a real effect asks and reports the answers
// through its audio output and parameters, so that the host tool's answers can be checked.
#include "AudioEffectX.h"

#include <cstring>

using namespace vst;

namespace {

class ProbeEffect : public AudioEffectX {
public:
    explicit ProbeEffect(audioMasterCallback master) : AudioEffectX(master, 1, 4) {
        setNumInputs(2);
        setNumOutputs(2);
        setUniqueID(fourCC('P', 'r', 'b', 'e'));
        canProcessReplacing();
        char supplyIdle[] = "supplyIdle";
        char unknown[] = "fly";
        suppliesIdle = canHostDo(supplyIdle);
        flies = canHostDo(unknown);
        needIdle();
        setInitialDelay(123);
        ioChanged();
        sizeWindow(300, 200);
    }
    void setParameter(VstInt32 index, float value) override {
        if (index >= 0 && index < 4)
            params[index] = value;
        // Parameter 0 behaves like an editor knob that moves parameter 1.
        if (index == 0) {
            beginEdit(1);
            setParameterAutomated(1, value * 0.5f);
            endEdit(1);
        }
    }
    float getParameter(VstInt32 index) override {
        if (index == 2)
            return static_cast<float>(idleCalls);
        if (index == 3)
            return static_cast<float>(suppliesIdle * 10 + flies);
        return index >= 0 && index < 4 ? params[index] : 0.0f;
    }
    void getParameterName(VstInt32 index, char* text) override {
        static const char* const kNames[] = {"Knob", "Follower", "Idle Calls", "Can Do"};
        vstCopyText(text, index >= 0 && index < 4 ? kNames[index] : "", kParamTextCapacity);
    }
    VstInt32 fxIdle() override {
        ++idleCalls;
        return 1;
    }
    // Left: the input. Right: sample 0 the process level, 1 the transport position, 2 the
    // host's sample rate, 3 its block size, 4 the time info's sample rate, 5 the block length.
    void processReplacing(float** inputs, float** outputs, VstInt32 n) override {
        std::memcpy(outputs[0], inputs[0], sizeof(float) * static_cast<size_t>(n));
        std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(n));
        const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
        const float report[6] = {
            static_cast<float>(getCurrentProcessLevel()),
            time != nullptr ? static_cast<float>(time->samplePos) : -1.0f,
            static_cast<float>(callHost(audioMasterGetSampleRate)),
            static_cast<float>(callHost(audioMasterGetBlockSize)),
            time != nullptr ? static_cast<float>(time->sampleRate) : -1.0f,
            static_cast<float>(n),
        };
        for (int i = 0; i < 6 && i < n; ++i)
            outputs[1][i] = report[i];
    }

private:
    float params[4] = {};
    int idleCalls = 0;
    VstInt32 suppliesIdle = 0;
    VstInt32 flies = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master) {
    if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new ProbeEffect(master))->getAeffect();
}
