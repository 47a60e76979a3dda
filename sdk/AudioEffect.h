// The base of an effect: owns the AEffect record handed to the host, forwards the host's calls
// to virtual operations, and wraps the host callbacks that every effect uses.
#pragma once

#include "VstAbi.h"

#include <cstddef>

class AEffEditor;

// Copies src into a buffer of capacity bytes: at most capacity - 1 characters, always terminated.
void vstCopyText(char* dst, const char* src, std::size_t capacity);

class AudioEffect {
public:
    AudioEffect(vst::audioMasterCallback audioMaster, vst::VstInt32 numPrograms, vst::VstInt32 numParams);
    // Deletes the editor.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The record the host talks to; its object field points back here.
    vst::AEffect* getAeffect() { return &cEffect; }

    // Maps one host opcode to the operations below. effClose deletes the effect.
    virtual vst::VstIntPtr dispatcher(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                                      void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setParameter(vst::VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(vst::VstInt32 /*index*/) { return 0.0f; }
    // setParameter, then the automation report to the host.
    virtual void setParameterAutomated(vst::VstInt32 index, float value);

    // The accumulating process that old hosts call; adds to the outputs.
    virtual void process(float** /*inputs*/, float** /*outputs*/, vst::VstInt32 /*sampleFrames*/) {}
    virtual void processReplacing(float** inputs, float** outputs, vst::VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/,
                                        vst::VstInt32 /*sampleFrames*/) {}

    virtual void setProgram(vst::VstInt32 program) { curProgram = program; }
    virtual vst::VstInt32 getProgram() { return curProgram; }
    // Names are at most kVstMaxProgNameLen bytes with the terminator.
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { *name = 0; }

    // Texts are at most kParamTextCapacity bytes with the terminator.
    virtual void getParameterLabel(vst::VstInt32 /*index*/, char* label) { *label = 0; }
    virtual void getParameterDisplay(vst::VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName(vst::VstInt32 /*index*/, char* text) { *text = 0; }

    // The state as one block of bytes that stays owned by the effect; its size, 0 for none.
    virtual vst::VstInt32 getChunk(void** data, bool /*isPreset*/ = false) {
        *data = nullptr;
        return 0;
    }
    virtual vst::VstInt32 setChunk(void* /*data*/, vst::VstInt32 /*byteSize*/, bool /*isPreset*/ = false) {
        return 0;
    }

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(vst::VstInt32 size) { blockSize = size; }
    float getSampleRate() const { return sampleRate; }
    vst::VstInt32 getBlockSize() const { return blockSize; }

    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }

    // Settings made by the effect's initialisation.
    virtual void setUniqueID(vst::VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(vst::VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(vst::VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing(bool state = true);
    virtual void canDoubleReplacing(bool state = true);
    virtual void programsAreChunks(bool state = true);
    // The latency the host reads from the record.
    virtual void setInitialDelay(vst::VstInt32 delay) { cEffect.initialDelay = delay; }

    // Host callbacks.
    virtual vst::VstInt32 getMasterVersion();
    virtual vst::VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // Buffer size the effect assumes for parameter names, labels and display texts.
    static constexpr std::size_t kParamTextCapacity = 32;

protected:
    vst::VstIntPtr callHost(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);
    void setFlag(vst::VstInt32 flag, bool state);

    vst::audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    vst::VstInt32 blockSize = 1024;
    vst::VstInt32 numPrograms;
    vst::VstInt32 numParams;
    vst::VstInt32 curProgram = 0;
    vst::AEffect cEffect;

private:
    static vst::VstIntPtr dispatchEffectClass(vst::AEffect* e, vst::VstInt32 opcode, vst::VstInt32 index,
                                              vst::VstIntPtr value, void* ptr, float opt);
    static float getParameterClass(vst::AEffect* e, vst::VstInt32 index);
    static void setParameterClass(vst::AEffect* e, vst::VstInt32 index, float value);
    static void processClass(vst::AEffect* e, float** inputs, float** outputs, vst::VstInt32 sampleFrames);
    static void processClassReplacing(vst::AEffect* e, float** inputs, float** outputs,
                                      vst::VstInt32 sampleFrames);
    static void processClassDoubleReplacing(vst::AEffect* e, double** inputs, double** outputs,
                                            vst::VstInt32 sampleFrames);
};
