/*
 * Loads a VST 2 module at run time, creates its effect and drives it, while answering the calls
 * the effect makes back. A successful load comes first; configure, start, process and stop then
 * reach the effect through dispatch or its function pointers, and unload, which the destructor
 * also runs, takes it down again. Calls from the effect enter through callback, which finds the
 * host object, and answer serves them from the state the driving methods write: the time info, the
 * rate, the block size and the in-process flag. Much of what the effect asks is recorded in calls
 * for the caller to read.
 */
#include "VstHost.h"

#include <cstdarg>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

using namespace vst;

namespace {

using EntryProc = AEffect* (*)(audioMasterCallback);

// The entry calls the host before it knows its effect, so the host being created is global.
VstHost* gLoadingHost = nullptr;

constexpr size_t kTextBufferSize = 512;

} // namespace

// The match is exact and case-sensitive, so "sizewindow" gives 0. text must not be null; answer
// checks that before it calls.
int hostCanDo(const char* text) {
    static const char* const kCanDo[] = {"supplyIdle", "sendVstTimeInfo", "sizeWindow", "startStopProcess",
                                         "acceptIOChanges"};
    for (const char* c : kCanDo) {
        if (std::strcmp(text, c) == 0)
            return 1;
    }
    return 0;
}

VstHost::VstHost() {
    _time.sampleRate = _sampleRate;
    _time.tempo = 120.0;
    _time.timeSigNumerator = 4;
    _time.timeSigDenominator = 4;
}

VstHost::~VstHost() {
    unload();
}

bool VstHost::load(const std::string& modulePath, std::string& error) {
    unload();
    // RTLD_NOW resolves the undefined functions here, so a missing one fails the load instead of a
    // later call. RTLD_LOCAL keeps the module's symbols from serving modules loaded after it.
    _module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_module == nullptr) {
        // dlerror clears its message when read, so the result is kept and not asked for twice.
        const char* why = dlerror();
        error = "cannot load " + modulePath + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(_module, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<EntryProc>(dlsym(_module, "main"));
    if (entry == nullptr) {
        error = modulePath + " has neither VSTPluginMain nor main";
        unload();
        return false;
    }
    // Set only around the entry call. An effect that calls back from its constructor has no user
    // pointer yet, and callback falls back to this host.
    gLoadingHost = this;
    AEffect* e = entry(callback);
    gLoadingHost = nullptr;
    // On this path _effect is still null, so unload closes the module without sending effClose to
    // an object that is not a valid effect.
    if (e == nullptr || e->magic != kEffectMagic) {
        error = e == nullptr ? "the module created no effect" : "the effect has a wrong magic";
        unload();
        return false;
    }
    // The user pointer must be in place before effOpen, because gLoadingHost is already null and
    // callbacks made while opening find the host through it.
    e->user = this;
    _effect = e;
    dispatch(effOpen);
    return true;
}

void VstHost::unload() {
    // The order matters: a running effect is stopped, then closed, and only then is the module
    // unmapped, since the dispatcher's code lives in it. The nulled pointers make a second call do
    // nothing.
    if (_effect != nullptr) {
        if (_started)
            stop();
        _effect->dispatcher(_effect, effClose, 0, 0, nullptr, 0.0f);
        _effect = nullptr;
    }
    if (_module != nullptr) {
        dlclose(_module);
        _module = nullptr;
    }
}

VstIntPtr VstHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (_effect == nullptr)
        return 0;
    return _effect->dispatcher(_effect, opcode, index, value, ptr, opt);
}

// Call this after load: without an effect the values are stored, but dispatch drops both messages
// and load does not send them later.
void VstHost::configure(double sampleRate, int blockSize) {
    _sampleRate = sampleRate;
    _blockSize = blockSize;
    _time.sampleRate = sampleRate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
}

void VstHost::start() {
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    _started = true;
}

void VstHost::stop() {
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    _started = false;
}

void VstHost::process(float** inputs, float** outputs, int frames) {
    if (_effect == nullptr)
        return;
    // Raised around the effect's call only, so that a process level query made from inside it gets
    // levelInProcess.
    _inProcess = true;
    _time.flags |= kVstTransportPlaying;
    if ((_effect->flags & effFlagsCanReplacing) != 0 && _effect->processReplacing != nullptr) {
        _effect->processReplacing(_effect, inputs, outputs, frames);
    } else {
        // The older process call adds to the outputs, so what the last block left there must be
        // cleared first.
        for (int c = 0; c < _effect->numOutputs; ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
        _effect->process(_effect, inputs, outputs, frames);
    }
    _inProcess = false;
    // Advanced after the block, so a time query during processing gives the position of the
    // block's first frame.
    _time.samplePos += frames;
}

void VstHost::idle() {
    dispatch(effIdle);
    dispatch(effEditIdle);
}

void VstHost::logCall(const char* format, ...) {
    if (callLog == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(callLog, format, args);
    va_end(args);
    std::fputc('\n', callLog);
    std::fflush(callLog);
}

// The zeroed buffer turns an effect that writes nothing into an empty string, and the last byte is
// forced to zero so that the conversion always ends inside the buffer.
std::string VstHost::text(VstInt32 opcode, int index) {
    char buffer[kTextBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string VstHost::paramName(int index) {
    return text(effGetParamName, index);
}
std::string VstHost::paramDisplay(int index) {
    return text(effGetParamDisplay, index);
}
std::string VstHost::paramLabel(int index) {
    return text(effGetParamLabel, index);
}
std::string VstHost::effectName() {
    return text(effGetEffectName, 0);
}
std::string VstHost::vendorString() {
    return text(effGetVendorString, 0);
}
std::string VstHost::productString() {
    return text(effGetProductString, 0);
}
std::string VstHost::programName() {
    return text(effGetProgramName, 0);
}

// Asks the effect for one name after another. The match is exact, and the first of several equal
// names wins.
int VstHost::findParam(const std::string& name) {
    if (_effect == nullptr)
        return -1;
    for (int i = 0; i < _effect->numParams; ++i) {
        if (paramName(i) == name)
            return i;
    }
    return -1;
}

VstIntPtr VstHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt) {
    // The effect's own user pointer goes first; the loading host serves calls made before it is
    // set. With neither, only the version query gets a real answer.
    VstHost* host =
        effect != nullptr && effect->user != nullptr ? static_cast<VstHost*>(effect->user) : gLoadingHost;
    if (host == nullptr)
        return opcode == audioMasterVersion ? kVstVersion : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

VstIntPtr VstHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
    case audioMasterVersion:
        ++calls.versionQueries;
        return versionAnswer;
    case audioMasterAutomate:
        calls.automates.emplace_back(index, opt);
        logCall("automate %d %.6f", index, static_cast<double>(opt));
        return 1;
    case audioMasterCurrentId:
        return 0;
    case audioMasterIdle:
        return 1;
    case audioMasterGetTime:
        ++calls.timeQueries;
        // Quarter notes since the start: at 44100 Hz and 120 BPM, sample 110250 is 2.5 s, thus
        // 5.0. Truncating 5.0 / 4 to 1 puts the bar start at 4.0, which fits the 4/4 set in the
        // constructor.
        _time.ppqPos = _time.samplePos / _sampleRate * _time.tempo / 60.0;
        _time.barStartPos = static_cast<double>(static_cast<long long>(_time.ppqPos / 4.0)) * 4.0;
        _time.flags |= kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
        // The effect gets a pointer to the host's own struct, which the next time query or block
        // changes.
        return reinterpret_cast<VstIntPtr>(&_time);
    case audioMasterNeedIdle:
        ++calls.needIdle;
        return 1;
    case audioMasterIOChanged:
        ++calls.ioChanged;
        return 1;
    case audioMasterSizeWindow:
        // The request is only recorded, the latest replacing the one before; resizing a window is
        // left to whoever reads calls.
        calls.sizeWindowWidth = index;
        calls.sizeWindowHeight = static_cast<int>(value);
        logCall("sizeWindow %d %d", index, static_cast<int>(value));
        return 1;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(_sampleRate);
    case audioMasterGetBlockSize:
        return _blockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
        return 0;
    case audioMasterGetCurrentProcessLevel:
        ++calls.processLevelQueries;
        return _inProcess ? levelInProcess : levelOutsideProcess;
    case audioMasterGetAutomationState:
        return 1; // off
    case audioMasterWillReplaceOrAccumulate:
        return 1; // replace
    case audioMasterGetVendorString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "Talvo");
        return 1;
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "ondevar-host");
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterCanDo: {
        if (ptr == nullptr)
            return 0;
        const char* what = static_cast<const char*>(ptr);
        calls.canDoQueries.emplace_back(what);
        return hostCanDo(what);
    }
    case audioMasterGetLanguage:
        return 1; // English
    case audioMasterUpdateDisplay:
        logCall("updateDisplay");
        return 1;
    case audioMasterBeginEdit:
        calls.beginEdits.push_back(index);
        logCall("beginEdit %d", index);
        return 1;
    case audioMasterEndEdit:
        calls.endEdits.push_back(index);
        logCall("endEdit %d", index);
        return 1;
    default:
        return 0;
    }
}
