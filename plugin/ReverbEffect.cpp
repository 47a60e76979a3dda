/*
 * Connects the calls of a VST 2 host to the reverb engine, the settings store and the model store.
 * Parameter changes from the host and from loaded presets meet in applyParameter, which marks the
 * impulse response for rebuilding where needed, updates store and engine, and decides how the GUI
 * learns of the value. The audio callbacks share the flags inProcess and resetting with suspend
 * and setBypass: a block is dropped while a reset runs, and a reset is left out while a block
 * runs. init has to finish before any of this is used, so the constructor calls it.
 */
#include "ReverbEffect.h"

#include "CPClock.h"
#include "CPFileInfo.h"
#include "CPUtilities.h"
#include "ProductRegistry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vst;

namespace {

// The initial delay in samples of each latency mode.
constexpr VstInt32 kLatencySamples[kNumLatencyModes] = {0, 2048, 8192};
// The level meters are parameters too; stopProcess sets these ids back to zero.
constexpr int kMeterIds[] = {toIndex(ParamId::VUinL), toIndex(ParamId::VUinR), toIndex(ParamId::VUoutL),
                             toIndex(ParamId::VUoutR)};

// Cut to 32 bits, the count wraps about every 49.7 days, so two ticks compare correctly only by
// their unsigned difference.
uint32_t tickCount() {
    return static_cast<uint32_t>(millisecondClock());
}

} // namespace

std::string hostExecutablePath() {
    std::string path;
    getHostExecutablePath(path);
    return path;
}

std::string pluginModulePath() {
    std::string path;
    getPluginModulePath(path);
    return path;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 are where char is signed.
void toUpperInPlace(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The host is told of one program and of the host parameters only; the ids from 93 up are not
// announced to it.
ReverbEffect::ReverbEffect(audioMasterCallback audioMaster)
    : PluginEffectBase(audioMaster, 1, kNumHostParams) {
    init();
}

// The program chunks come from malloc in saveProgram, so they go back through free, which accepts
// the null of an empty slot.
ReverbEffect::~ReverbEffect() {
    std::free(chunkBuffer);
    for (ProgramSlot& slot : programs)
        std::free(slot.chunk);
}

void ReverbEffect::init() {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(fourCC('Q', 'K', 'O', 'V'));
    canMono(true);
    needIdle();
    canProcessReplacing(true);
    programsAreChunks(true);

    for (int i = 0; i < kNumHostParams; ++i) {
        pushToGUI[i] = false;
        editOpen[i] = false;
    }

    // Hosts that must not have resume run the engine's mode-change work to its
    // end.
    std::string host = hostExecutablePath();
    // Both the path and the product name are upper-cased, so the comparisons below ignore case.
    toUpperInPlace(host);
    std::string product = productName;
    toUpperInPlace(product);
    // Read by resume, which passes the opposite to the engine.
    deferResumeWork = host.find("V-STACK") != std::string::npos || host.find("VSTACK") != std::string::npos ||
                      CPFileInfo(host).name() == product;

    int latencyMode = settingsStore.latencyMode();
    // The mode indexes kLatencySamples below, so a stored value outside the table is replaced by
    // 0, in the store as well.
    if (latencyMode < 0 || latencyMode >= kNumLatencyModes) {
        settingsStore.setValue(toIndex(ParamId::LatencyMode), 0.0f);
        latencyMode = 0;
    }
    // The reported delay and the mode given to the engine must agree, or the host would shift this
    // track by the wrong amount. Mode 1, for example, reports 2048 samples.
    setInitialDelay(kLatencySamples[latencyMode]);

    // The editor window is not built yet: no editor is handed to the host.

    engine.setLatencyMode(latencyMode);

    std::snprintf(programs[0].name, sizeof programs[0].name, "Preset %d", 1);
    saveProgram(0);
    setProgram(0);
    vstCopyText(programs[curProgram].name, "Large Studio", sizeof programs[curProgram].name);

    const std::string modelPath = CPFileInfo().toNative(contentFolder() + kDefaultModelPath);
    // The result is not looked at here; the channel count tested further down decides whether the
    // engine needs its fallback mode.
    modelStore.load(modelPath.c_str());

    // These four texts describe the default model loaded above, so they have to change together
    // with it.
    settingsStore.setString(toIndex(ParamId::ModFileName), kDefaultModelPath);
    settingsStore.setString(toIndex(ParamId::RoomTypeString), "Studio");
    settingsStore.setString(toIndex(ParamId::RoomSizeString), "Large");
    settingsStore.setString(toIndex(ParamId::ApplicationString), "Large Recording Studio For All Uses");

    // Without a model the engine plays the mode that needs no convolution.
    if (modelStore.channelCount() == 0)
        engine.setParameter(toIndex(ParamId::RevMode), 0.375f);

    idleCount = 0;
    lastIdleTick = tickCount();
    sizeWindow(750, 410);
}

// Which changes call for a new impulse response depends on its source. The ids from IRStereoMode
// to ERTailCross count only while no imported response plays, the import switches only while one
// does, and PlayImportIR counts in both cases. The method just raises the flag; resume looks at
// it.
void ReverbEffect::applyParameter(int id, float value, bool notifyGUI) {
    const bool playImportIR = settingsStore.getValue(toIndex(ParamId::PlayImportIR)) > 0.0;
    if (id >= toIndex(ParamId::IRStereoMode) && id <= toIndex(ParamId::ERTailCross)) {
        if (!playImportIR)
            irRebuildPending = true;
    } else if (id == toIndex(ParamId::PlayImportIR)) {
        irRebuildPending = true;
    } else if (id >= toIndex(ParamId::ImportStereoSwitch) && id <= toIndex(ParamId::IRRemoveSilence)) {
        if (playImportIR)
            irRebuildPending = true;
    }

    // Both receive every id: getParameter asks the engine first and falls back to the store when
    // the engine answers with a negative value.
    settingsStore.setValue(id, value);
    engine.setParameter(id, value);

    if (!notifyGUI)
        return;
    const VstInt32 level = getCurrentProcessLevel();
    // On the host's user or offline level the value is passed on at once; on other levels, such as
    // the audio thread, it only sets a flag. The unsigned comparison also rejects negative ids,
    // since -1 becomes 4294967295, and so protects the array index.
    if (static_cast<unsigned>(id) < static_cast<unsigned>(kNumHostParams) && level != kVstProcessLevelUser &&
        level != kVstProcessLevelOffline)
        pushToGUI[id] = true; // shown by the next idle call
    else
        updateEditorParameter(id, value);
}

void ReverbEffect::updateEditorParameter(int /*id*/, float /*value*/) {
    // No editor window exists yet, so there is nothing to show the value in.
}

void ReverbEffect::rebuildIR() {
    // The hand-over of the model to the engine is not wired yet; irRebuildPending
    // stays set.
}

void ReverbEffect::setParameter(VstInt32 index, float value) {
    applyParameter(index, value, true);
}

// Valid values are not negative, so a negative answer from the engine means that the store has to
// supply the value.
float ReverbEffect::getParameter(VstInt32 index) {
    const float value = engine.getParameter(index);
    if (value >= 0.0f)
        return value;
    return static_cast<float>(settingsStore.getValue(index));
}

void ReverbEffect::setParameterAutomated(VstInt32 index, float value) {
    // Only the host parameters have an edit flag; any other id is set without
    // telling the host.
    if (!isParamAutomatable(index) || index < 0) {
        // This way also keeps ids outside the host range away from editOpen, which is indexed
        // below.
        setParameter(index, value);
        return;
    }
    // The host must hear of the edit before its first value. A knob drag that sends ten values
    // finds the flag set from the second one on and so calls beginEdit once.
    if (!editOpen[index]) {
        beginEdit(index);
        editOpen[index] = true;
    }
    // The qualified name reaches the base class version; without it the method would call itself
    // without end.
    PluginEffectBase::setParameterAutomated(index, value);
}

void ReverbEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // inProcess is raised before resetting is read, so that a reset on another
    // thread either sees this block or this block sees the reset.
    inProcess = true;
    // The flag has to fall on this way out too, or suspend and setBypass would take the block for
    // still running and leave out their reset.
    if (resetting) {
        inProcess = false;
        return;
    }
    processed = true;
    // In VST 2 this older call adds to the output buffers, while processReplacing overwrites them;
    // the last argument tells the engine which of the two is wanted.
    engine.process(inputs, outputs, sampleFrames, false);
    inProcess = false;
}

void ReverbEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // The same order as in process: raise inProcess first, then read resetting.
    inProcess = true;
    if (resetting) {
        inProcess = false;
        return;
    }
    processed = true;
    engine.process(inputs, outputs, sampleFrames, true);
    inProcess = false;
}

void ReverbEffect::setProgram(VstInt32 program) {
    // There is one program, so any other number is ignored before it can index the slots.
    if (program != 0)
        return;
    if (program != curProgram) {
        saveProgram(curProgram);
        curProgram = program;
        ProgramSlot& slot = programs[program];
        if (slot.chunk != nullptr)
            setChunk(slot.chunk, slot.chunkSize, true);
    }
}

void ReverbEffect::setProgramName(char* name) {
    vstCopyText(programs[curProgram].name, name, sizeof programs[curProgram].name);
    nameChanged = true;
}

void ReverbEffect::getProgramName(char* name) {
    vstCopyText(name, programs[curProgram].name, kVstMaxProgNameLen);
}

bool ReverbEffect::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (index != 0)
        return false;
    vstCopyText(text, programs[0].name, kVstMaxProgNameLen);
    return true;
}

bool ReverbEffect::copyProgram(VstInt32 destination) {
    if (destination != 0)
        return false;
    saveProgram(0);
    return true;
}

void ReverbEffect::getParameterLabel(VstInt32 /*index*/, char* label) {
    // The display texts already carry their unit, as in "25 %", so the label stays blank.
    vstCopyText(label, " ", kParamTextCapacity);
}

void ReverbEffect::getParameterName(VstInt32 index, char* text) {
    const char* name = getParamName(index);
    if (name != nullptr) {
        vstCopyText(text, name, kParamTextCapacity);
        return;
    }
    // Reached for ids without a name: 70, for example, becomes "ParIdx 70".
    std::snprintf(text, kParamTextCapacity, "ParIdx %d", index);
}

void ReverbEffect::getParameterDisplay(VstInt32 index, char* text) {
    const float value = getParameter(index);
    // This id is also in the percent rule of the tables, but its time depends on the loaded model,
    // so it is worked out here. A model of 101520 samples at 48000 Hz lasts 2.115 s, and the value
    // 0.5 then shows "1.0 s".
    if (index == toIndex(ParamId::IRMainTime)) {
        // The model's length in seconds, scaled by the value.
        double seconds = 0.0;
        const int rate = modelStore.sampleRate();
        // Without a valid rate the division is skipped and "0.0 s" is shown.
        if (rate > 0)
            seconds = static_cast<double>(modelStore.minLength()) / rate * (value + 0.5) * (1.0 / 2.115);
        std::snprintf(text, kParamTextCapacity, "%.1f s", seconds);
        return;
    }
    const char* display = getParamDisplay(index, value);
    // Copied at once, because the display may lie in the buffer that the next numeric display
    // overwrites.
    vstCopyText(text, display != nullptr ? display : " ", kParamTextCapacity);
}

bool ReverbEffect::canParameterBeAutomated(VstInt32 index) {
    return isParamAutomatable(index);
}

// The slot needs its own copy because getChunk frees chunkBuffer on each call. The old chunk is
// released only after the new copy exists, so an empty result or a failed allocation leaves the
// slot as it was.
void ReverbEffect::saveProgram(int program) {
    void* data = nullptr;
    const VstInt32 size = getChunk(&data, true);
    if (size < 1 || data == nullptr)
        return;
    void* copy = std::malloc(static_cast<size_t>(size));
    if (copy == nullptr)
        return;
    std::memcpy(copy, data, static_cast<size_t>(size));
    ProgramSlot& slot = programs[program];
    std::free(slot.chunk);
    slot.chunk = copy;
    slot.chunkSize = size;
}

VstInt32 ReverbEffect::getChunk(void** data, bool /*isPreset*/) {
    std::free(chunkBuffer);
    chunkBuffer = nullptr;
    *data = nullptr;
    // The preset stream writer is not wired yet: no chunk is given.
    return 0;
}

VstInt32 ReverbEffect::setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) {
    // The preset stream reader is not wired yet; the state stays as it is.
    fullRefresh = true;
    return 1;
}

void ReverbEffect::setSampleRate(float rate) {
    PluginEffectBase::setSampleRate(rate);
    engine.setSampleRate(rate);
}

void ReverbEffect::setBlockSize(VstInt32 size) {
    PluginEffectBase::setBlockSize(size);
    engine.setBlockSize(size);
}

void ReverbEffect::suspend() {
    suspended = true;
    engine.suspend();
    // Raised before inProcess is read, mirroring the order in process, so at least one side
    // notices the other. If a block is running, the reset is skipped, not waited for.
    resetting = true;
    if (!inProcess)
        engine.reset();
    resetting = false;
    stopProcess();
}

void ReverbEffect::resume() {
    if (irRebuildPending)
        rebuildIR();
    // False for the hosts recognized in init, which must not have the mode-change work run to its
    // end inside this call.
    engine.resume(!deferResumeWork);
    needIdle();
    suspended = false;
}

VstInt32 ReverbEffect::startProcess() {
    resume();
    return 0;
}

VstInt32 ReverbEffect::stopProcess() {
    // Written straight to the engine, past applyParameter, so neither the settings store nor the
    // GUI flags change.
    for (int id : kMeterIds)
        engine.setParameter(id, 0.0f);
    return 0;
}

// Switching bypass on resets the engine under the same handshake as suspend, and switching it off
// does nothing. In VST 2 the result false tells the host that the effect does not handle bypass
// itself.
bool ReverbEffect::setBypass(bool onOff) {
    if (onOff) {
        resetting = true;
        if (!inProcess)
            engine.reset();
        resetting = false;
    }
    return false;
}

bool ReverbEffect::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* /*output*/) {
    // A mono input turns InputMono2All on through setParameter, so the store, the engine and the
    // GUI all learn of it.
    if (input != nullptr && input->numChannels == 1)
        setParameter(toIndex(ParamId::InputMono2All), 1.0f);
    return false;
}

bool ReverbEffect::getEffectName(char* name) {
    vstCopyText(name, productName, kVstMaxEffectNameLen);
    return true;
}

bool ReverbEffect::getVendorString(char* text) {
    vstCopyText(text, makerName, kVstMaxVendorStrLen);
    return true;
}

bool ReverbEffect::getProductString(char* text) {
    vstCopyText(text, productName, kVstMaxProductStrLen);
    return true;
}

VstInt32 ReverbEffect::canDo(char* text) {
    // In VST 2, 1 means yes and -1 means no; 0 would mean that the effect does not know. The text
    // must match exactly, including case.
    return std::strcmp(text, "2in2out") == 0 ? 1 : -1;
}

VstInt32 ReverbEffect::fxIdle() {
    // The idle work (engine steps, editor pushes, closing edits) is not wired
    // yet.
    lastIdleTick = tickCount();
    // In VST 2, 1 asks the host to keep the idle calls coming.
    return 1;
}
