// A minimal VST 2 host: loads a Linux VST 2 module with dlopen, creates its effect through
// VSTPluginMain (else main), answers the host callbacks real hosts answer, and records the
// calls the effect makes. One host object per effect; not thread-safe.
#pragma once

#include "VstAbi.h"

#include <cstdio>
#include <string>
#include <vector>

class VstHost {
public:
    VstHost();
    ~VstHost();
    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    // Loads the module and creates the effect (effOpen included). False with error set on failure;
    // a module whose entry answers null also fails.
    bool load(const std::string& modulePath, std::string& error);
    // Closes the effect (effClose) and unloads the module.
    void unload();

    vst::AEffect* effect() const { return _effect; }
    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);

    // Sets sample rate and block size on the effect (effSetSampleRate, effSetBlockSize).
    void configure(double sampleRate, int blockSize);
    // effMainsChanged(1) and effStartProcess / effStopProcess and effMainsChanged(0).
    void start();
    void stop();
    // One block through processReplacing (or the accumulating process on zeroed outputs when the
    // effect cannot replace); advances the transport.
    void process(float** inputs, float** outputs, int frames);
    // effIdle and, when an editor is open, effEditIdle.
    void idle();

    // Text queries: the effect's answer in a buffer far larger than the texts allow.
    std::string paramName(int index);
    std::string paramDisplay(int index);
    std::string paramLabel(int index);
    std::string effectName();
    std::string vendorString();
    std::string productString();
    std::string programName();
    // The index of the parameter with this name, or -1.
    int findParam(const std::string& name);

    // What the host answers.
    vst::VstIntPtr versionAnswer = vst::kVstVersion;
    // The process level answered outside processing (1: the user-interface thread) and inside it.
    int levelOutsideProcess = vst::kVstProcessLevelUser;
    int levelInProcess = vst::kVstProcessLevelRealtime;

    // When set, every automation, begin/end edit, size request and display update the effect
    // sends is printed there as it arrives, one line each.
    std::FILE* callLog = nullptr;

    // What the effect asked of the host.
    struct Calls {
        int versionQueries = 0;
        int needIdle = 0;
        int ioChanged = 0;
        int sizeWindowWidth = 0;
        int sizeWindowHeight = 0;
        int processLevelQueries = 0;
        int timeQueries = 0;
        std::vector<std::string> canDoQueries;
        std::vector<int> beginEdits;
        std::vector<int> endEdits;
        std::vector<std::pair<int, float>> automates;
    };
    Calls calls;

    double sampleRate() const { return _sampleRate; }
    int blockSize() const { return _blockSize; }

private:
    static vst::VstIntPtr callback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                   vst::VstIntPtr value, void* ptr, float opt);
    vst::VstIntPtr answer(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                          float opt);
    std::string text(vst::VstInt32 opcode, int index);
    void logCall(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void* _module = nullptr;
    vst::AEffect* _effect = nullptr;
    double _sampleRate = 44100.0;
    int _blockSize = 512;
    bool _inProcess = false;
    bool _started = false;
    vst::VstTimeInfo _time{};
};

// The host's answer to audioMasterCanDo: 1 for what this host does, 0 otherwise.
int hostCanDo(const char* text);
