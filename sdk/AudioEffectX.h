// The VST 2.4 extension of the effect base: the later opcodes mapped to virtual operations with
// their customary defaults, and the host callbacks of the 2.x interface.
#pragma once

#include "AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(vst::audioMasterCallback audioMaster, vst::VstInt32 numPrograms, vst::VstInt32 numParams);

    vst::VstIntPtr dispatcher(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                              float opt) override;

    virtual bool canParameterBeAutomated(vst::VstInt32 /*index*/) { return true; }
    // A typed text for a parameter; false when the effect does not parse texts.
    virtual bool string2parameter(vst::VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool getProgramNameIndexed(vst::VstInt32 /*category*/, vst::VstInt32 /*index*/, char* /*text*/) {
        return false;
    }
    virtual bool copyProgram(vst::VstInt32 /*destination*/) { return false; }
    // input and output may be null.
    virtual bool setSpeakerArrangement(vst::VstSpeakerArrangement* /*input*/,
                                       vst::VstSpeakerArrangement* /*output*/) {
        return false;
    }
    virtual void setBlockSizeAndSampleRate(vst::VstInt32 size, float rate);
    // True when the effect bypasses itself; false lets the host keep calling process.
    virtual bool setBypass(bool /*onOff*/) { return false; }
    // Texts of at most kVstMaxEffectNameLen / kVstMaxVendorStrLen / kVstMaxProductStrLen bytes.
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual vst::VstInt32 getVendorVersion() { return 0; }
    virtual vst::VstIntPtr vendorSpecific(vst::VstInt32 /*lArg*/, vst::VstIntPtr /*lArg2*/, void* /*ptr*/,
                                          float /*floatArg*/) {
        return 0;
    }
    // 1 can do, -1 cannot, 0 do not know.
    virtual vst::VstInt32 canDo(char* /*text*/) { return 0; }
    virtual vst::VstInt32 getPlugCategory();
    virtual vst::VstInt32 getGetTailSize() { return 0; }
    virtual vst::VstInt32 fxIdle() { return 0; }
    virtual bool keysRequired() { return false; }
    virtual vst::VstInt32 getVstVersion() { return vst::kVstVersion; }
    virtual vst::VstInt32 startProcess() { return 0; }
    virtual vst::VstInt32 stopProcess() { return 0; }
    virtual bool setProcessPrecision(vst::VstInt32 /*precision*/) { return false; }

    // Settings made by the effect's initialisation.
    virtual void canMono(bool state = true);
    virtual void isSynth(bool state = true);
    virtual void noTail(bool state = true);

    // Host callbacks (false or 0 when the host does not answer).
    virtual vst::VstInt32 canHostDo(char* text);
    virtual bool needIdle();
    virtual bool sizeWindow(vst::VstInt32 width, vst::VstInt32 height);
    virtual vst::VstInt32 getCurrentProcessLevel();
    virtual bool beginEdit(vst::VstInt32 index);
    virtual bool endEdit(vst::VstInt32 index);
    virtual bool ioChanged();
    virtual bool updateDisplay();
    // The host's transport; null when it gives none. filter is a mask of kVst...Valid flags.
    virtual vst::VstTimeInfo* getTimeInfo(vst::VstInt32 filter);
};
