/*
 * Connects a VST 2 host, the editor's window, the settings and model stores and the reverb engine.
 * A parameter change from the host, the editor or a text ends in applyParameter, which writes
 * store and engine, marks the impulse response for a rebuild where needed and shows the value or
 * flags it. fxIdle later does the flagged work: window refreshes, the rebuild, closing host edits
 * and the engine's idle work. The audio calls share inProcess and resetting with suspend and
 * setBypass, so that a reset keeps clear of a running block. State travels as chunks through
 * settingsStore.
 */
#include "ReverbEffect.h"

#include "AEffEditor.h"
#include "AudioImport.h"
#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPClock.h"
#include "CPDialogs.h"
#include "CPEventPump.h"
#include "CPFileInfo.h"
#include "CPTimer.h"
#include "CPUtilities.h"
#include "CPWidget.h"
#include "ParamValues.h"
#include "ProductRegistry.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

using namespace vst;

namespace {

// stopProcess sets these to zero in the engine, on suspend and after a run of idle calls without
// audio.
constexpr int kMeterIds[] = {toIndex(ParamId::VUinL), toIndex(ParamId::VUinR), toIndex(ParamId::VUoutL),
                             toIndex(ParamId::VUoutR)};

// Shared by all effects of the module and read once in init(), so setEditorCreator has to run
// before an effect is constructed; while it is null, a new effect gets no editor.
EditorCreator editorCreator = nullptr;

// Idle calls without audio after which the meters are zeroed and the engine's fades jump.
constexpr int kIdleWithoutAudio = 20;

// Whether the left or right mouse button is down now (none while no window system is open).
bool polledButtonHeld() {
    int state = 0;
    getMouseAndModifierState(state);
    return (state & (kButtonLeft | kButtonRight)) != 0;
}

bool isOn(const SettingsStore& store, ParamId id) {
    return isSwitchOn(static_cast<float>(store.getValue(toIndex(id))));
}

// The returned channel count lets a caller recognise an empty store by 0.
int fillIRInfo(ModelStore& store, IRInfo& info) {
    info.samples = store.samples();
    info.channels = store.channelCount();
    info.length = store.minLength();
    info.sampleRate = store.sampleRate();
    return info.channels;
}

} // namespace

// There is one program, which is why the program methods below accept index 0 alone.
ReverbEffect::ReverbEffect(audioMasterCallback audioMaster)
    : PluginEffectBase(audioMaster, 1, kNumHostParams) {
    init();
}

ReverbEffect::~ReverbEffect() {
    // The editor goes before the stores and the engine: a focused field of its window commits
    // into the effect while the window dies, and finds no window to update any more.
    AEffEditor* closing = editor;
    if (closing != nullptr && closing->isOpen())
        closing->close();
    // The effect owns its editor. The window pointer and the base's editor pointer are cleared
    // before the delete, so that a call arriving while the editor is destroyed finds neither.
    editorWindow = nullptr;
    setEditor(nullptr);
    delete closing;
}

void ReverbEffect::setEditorCreator(EditorCreator creator) {
    editorCreator = creator;
}

// Keeps 32 bits of the clock. Take differences between two ticks in uint32_t, where they stay
// right across a wrap to 0.
uint32_t ReverbEffect::tickCount() {
    return static_cast<uint32_t>(CPOSTimer::clockNow());
}

void ReverbEffect::init() {
    setNumInputs(2);
    setNumOutputs(2);
    // Hosts store this ID in their songs to find the plug-in again; a changed ID would leave saved
    // songs without it.
    setUniqueID(fourCC('Q', 'K', 'O', 'V'));
    canMono(true);
    needIdle();
    canProcessReplacing(true);
    // The state includes file names and settings that the host's 0..1 parameters cannot carry, so
    // the host is told to save and load through getChunk and setChunk.
    programsAreChunks(true);

    for (auto& flag : pushToGUI)
        flag = false;
    for (bool& open : editOpen)
        open = false;

    // Hosts that must not have resume run the engine's mode-change work to its
    // end.
    std::string host = hostExecutablePath();
    // Both sides are upper-cased, so the match ignores case: a path with "vstack" in it matches
    // too. The first two tests search the whole path, the last compares the file's name with the
    // product's.
    toUpperInPlace(host);
    std::string product = productName;
    toUpperInPlace(product);
    deferResumeWork = host.find("V-STACK") != std::string::npos || host.find("VSTACK") != std::string::npos ||
                      CPFileInfo(host).name() == product;

    int latencyMode = settingsStore.latencyMode();
    // A stored mode outside 0 to kNumLatencyModes - 1 is replaced by 0 in the store as well, so
    // that store and engine agree.
    if (latencyMode < 0 || latencyMode >= kNumLatencyModes) {
        settingsStore.setValue(toIndex(ParamId::LatencyMode), 0.0f);
        latencyMode = 0;
    }
    engine.setLatencyMode(latencyMode);
    // Read after setLatencyMode, because the delay reported to the host for its compensation has
    // to belong to the chosen mode.
    setInitialDelay(engine.getLatencySamples());

    // The editor makes no window-system call before the host opens it.
    if (editorCreator != nullptr) {
        // The creator returns the editor and fills in its window by reference; the window is kept
        // only together with an editor.
        EditorWindowInterface* window = nullptr;
        if (AEffEditor* made = editorCreator(*this, window)) {
            setEditor(made);
            editorWindow = window;
        }
    }

    std::snprintf(programs[0].name, sizeof programs[0].name, "Preset %d", 1);
    saveProgram(0);
    setProgram(0);
    vstCopyText(programs[curProgram].name, "Large Studio", sizeof programs[curProgram].name);

    modelStore.loadContentModel(kDefaultModelPath);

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

// The rebuild is just marked here and done later by fxIdle or resume. Ids from IRStereoMode to
// ERTailCross shape the model's response and count while the model plays; ids from
// ImportStereoSwitch to IRRemoveSilence count while the import plays. PlayImportIR swaps the two
// sources and therefore always asks for a rebuild.
void ReverbEffect::applyParameter(int id, float value, bool notifyGUI) {
    const bool playImportIR = isOn(settingsStore, ParamId::PlayImportIR);
    // The range tests depend on the order of ParamId: an id inserted between two bounds joins that
    // group.
    if (id >= toIndex(ParamId::IRStereoMode) && id <= toIndex(ParamId::ERTailCross)) {
        if (!playImportIR)
            irRebuildPending = true;
    } else if (id == toIndex(ParamId::PlayImportIR)) {
        irRebuildPending = true;
    } else if (id >= toIndex(ParamId::ImportStereoSwitch) && id <= toIndex(ParamId::IRRemoveSilence)) {
        if (playImportIR)
            irRebuildPending = true;
    }

    settingsStore.setValue(id, value);
    engine.setParameter(id, value);

    if (!notifyGUI)
        return;
    const VstInt32 level = getCurrentProcessLevel();
    // The unsigned comparison checks both bounds at once, since -1 becomes a huge number. A host
    // parameter changed at the user-interface or offline level is shown directly, at other levels
    // by flag; ids beyond the host's range go to updateEditorParameter, which checks the thread.
    if (static_cast<unsigned>(id) < static_cast<unsigned>(kNumHostParams) && level != kVstProcessLevelUser &&
        level != kVstProcessLevelOffline)
        pushToGUI[id] = true; // shown by the next idle call
    else
        updateEditorParameter(id, value);
}

// Ids outside 0 to kLastParamId have no flag in pushToGUI and are dropped. Without an editor
// nothing is flagged.
void ReverbEffect::updateEditorParameter(int id, float value) {
    if (id < 0 || id > kLastParamId)
        return;
    if (EditorWindowInterface* window = updatableWindow())
        window->updateParameter(id, value);
    else if (editorWindow != nullptr)
        pushToGUI[id] = true; // another thread: shown by the next idle call on the window's
}

// Null has two causes: there is no editor, or the caller is on another thread than the window's.
// Where the difference matters, look at editorWindow too. Ask again in each method instead of
// keeping the result.
EditorWindowInterface* ReverbEffect::updatableWindow() {
    return editorWindow != nullptr && editorWindow->onWindowThread() ? editorWindow : nullptr;
}

// fxIdle uses this to decide whether host edits may end. The polled state stands in when the
// effect has no editor.
bool ReverbEffect::mouseButtonHeld() {
    return editorWindow != nullptr ? editorWindow->mouseButtonHeld() : polledButtonHeld();
}

void ReverbEffect::setParameter(VstInt32 index, float value) {
    applyParameter(index, value, true);
}

float ReverbEffect::getParameter(VstInt32 index) {
    // A negative answer means that the engine has no value for this index; the stored one is
    // returned instead.
    const float value = engine.getParameter(index);
    if (value >= 0.0f)
        return value;
    return static_cast<float>(settingsStore.getValue(index));
}

void ReverbEffect::setParameterAutomated(VstInt32 index, float value) {
    // Only the host parameters have an edit flag; any other id is set without
    // telling the host.
    if (!isParamAutomatable(index) || index < 0) {
        setParameter(index, value);
        return;
    }
    // The edit stays open until fxIdle finds no mouse button down. A drag that sends 50 changes
    // thus gives the host one beginEdit, 50 values and one endEdit, which it can record as a
    // single gesture.
    if (!editOpen[index]) {
        beginEdit(index);
        editOpen[index] = true;
    }
    PluginEffectBase::setParameterAutomated(index, value);
}

void ReverbEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // inProcess is raised before resetting is read, so that a reset on another
    // thread either sees this block or this block sees the reset.
    inProcess = true;
    if (resetting) {
        inProcess = false;
        return;
    }
    // Tells fxIdle that audio ran since its last call, which sets idleCount back to 0.
    processed = true;
    // The last argument separates the two audio calls: false here, where VST 2 has the plug-in add
    // to the output, and true in processReplacing, where it overwrites it.
    engine.process(inputs, outputs, sampleFrames, false);
    inProcess = false;
}

void ReverbEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // The same handshake as in process. The flag must come down on every way out, otherwise
    // suspend would go on skipping engine.reset and fxIdle would go on skipping engine.idle.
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
    if (program != 0)
        return;
    if (program != curProgram) {
        saveProgram(curProgram);
        curProgram = program;
        std::vector<uint8_t>& chunk = programs[program].chunk;
        if (!chunk.empty())
            setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), true);
    }
}

void ReverbEffect::setProgramName(char* name) {
    setPresetName(name);
}

void ReverbEffect::setPresetName(const char* name) {
    vstCopyText(programs[curProgram].name, name, sizeof programs[curProgram].name);
    // The host may rename the program from any thread, so the name is just flagged here and fxIdle
    // shows it.
    nameChanged = true;
}

void ReverbEffect::getProgramName(char* name) {
    // Limited by the size of the host's buffer, not by that of the stored name.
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
    // Copying the only program onto itself comes down to refreshing its saved chunk from the
    // current state.
    saveProgram(0);
    return true;
}

void ReverbEffect::getParameterLabel(VstInt32 /*index*/, char* label) {
    vstCopyText(label, " ", kParamTextCapacity);
}

void ReverbEffect::getParameterName(VstInt32 index, char* text) {
    const char* name = getParamName(index);
    if (name != nullptr) {
        vstCopyText(text, name, kParamTextCapacity);
        return;
    }
    std::snprintf(text, kParamTextCapacity, "ParIdx %d", index);
}

void ReverbEffect::getParameterDisplay(VstInt32 index, char* text) {
    const float value = getParameter(index);
    if (index == toIndex(ParamId::IRMainTime)) {
        // The model's length in seconds, scaled by the value.
        double seconds = 0.0;
        // The factor value + 0.5 runs from 0.5 to 1.5: a model of 96000 samples at 48000 Hz lasts
        // 2 s and gives 1 to 3 s before the division by kMainTimeSecondsFactor. hostValueFromText
        // is the inverse, so change both together. A rate of 0 shows "0.0 s".
        const int rate = modelStore.sampleRate();
        if (rate > 0)
            seconds = static_cast<double>(modelStore.minLength()) / rate * (value + 0.5) *
                      (1.0 / kMainTimeSecondsFactor);
        std::snprintf(text, kParamTextCapacity, "%.1f s", seconds);
        return;
    }
    const char* display = getParamDisplay(index, value);
    vstCopyText(text, display != nullptr ? display : " ", kParamTextCapacity);
}

bool ReverbEffect::canParameterBeAutomated(VstInt32 index) {
    return isParamAutomatable(index);
}

// Any failure, running out of memory included, gives an empty vector: saveProgram then keeps its
// old chunk and getChunk reports size 0.
std::vector<uint8_t> ReverbEffect::writeStateChunk() {
    CPMemBinaryOutputStream out;
    if (out.memFile() == nullptr || !settingsStore.writeChunk(out, *this))
        return {};
    const int length = out.memFile()->tell();
    const uint8_t* data = out.memFile()->data();
    if (data == nullptr || length < 1)
        return {};
    try {
        // The bytes are copied because the stream that holds them ends with this method.
        return std::vector<uint8_t>(data, data + length);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void ReverbEffect::saveProgram(int program) {
    if (program < 0 || program >= static_cast<int>(std::size(programs)))
        return;
    // Its own copy of the state: the chunk last handed to the host stays valid.
    std::vector<uint8_t> chunk = writeStateChunk();
    // A failed write must not replace the last good chunk.
    if (!chunk.empty())
        programs[program].chunk.swap(chunk);
}

// The pointer given to the host leads into chunkBuffer and holds until the next getChunk or the
// end of the effect. A request for a preset gets the whole state as well.
VstInt32 ReverbEffect::getChunk(void** data, bool /*isPreset*/) {
    chunkBuffer = writeStateChunk();
    if (data != nullptr)
        *data = chunkBuffer.empty() ? nullptr : chunkBuffer.data();
    return static_cast<VstInt32>(chunkBuffer.size());
}

VstInt32 ReverbEffect::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    if (data == nullptr || byteSize < 0)
        byteSize = 0;
    // A stream whose header is refused changes nothing and is reported as not taken.
    {
        // The probe has its own read position, so the stream opened below starts at the first byte
        // again.
        CPMemBinaryInputStream probe(data, byteSize);
        PresetHeader header;
        if (!readPresetHeader(probe, header) || !presetHeaderAccepts(header, PresetKind::Full))
            return 0;
    }
    CPMemBinaryInputStream in(data, byteSize);
    finishChunkRead(settingsStore.readChunk(in, *this, !isPreset, false));
    // Only a whole state carries the settings and the editor's view state.
    if (!isPreset)
        settingsRefresh = true;
    // Raised after settingsRefresh, because fxIdle looks at that flag only once it has taken this
    // one. In the other order an idle call in between would leave the settings waiting for the
    // next full refresh.
    fullRefresh = true;
    return 1;
}

// Off the window's thread both pushes return without effect; the flags that setChunk raises
// afterwards let an idle call show the new state.
void ReverbEffect::finishChunkRead(const ChunkReadResult& result) {
    if (result.reimportAudioFiles)
        reimportAudioFiles();
    if (result.refreshSettings)
        pushSettingsToGUI();
    if (result.refreshStrings)
        pushStringParamsToGUI();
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
    // Raised before inProcess is read, the mirror image of process: with both sides writing first
    // and reading second, they cannot miss each other. While a block is running the reset is
    // skipped, not waited for.
    resetting = true;
    if (!inProcess)
        engine.reset();
    resetting = false;
    stopProcess();
}

void ReverbEffect::resume() {
    // Done before the engine resumes, so that it starts with the response that fits the current
    // settings instead of waiting for an idle call.
    if (irRebuildPending)
        rebuildIR();
    engine.resume(!deferResumeWork);
    needIdle();
    suspended = false;
}

// Hosts commonly send both resume and startProcess. The second run finds irRebuildPending clear,
// unless something changed meanwhile, and does not load the response again.
VstInt32 ReverbEffect::startProcess() {
    resume();
    return 0;
}

// Zeroes the meters and leaves the engine running. It has to stay this cheap and harmless, because
// fxIdle repeats it on each idle call while no audio arrives.
VstInt32 ReverbEffect::stopProcess() {
    for (int id : kMeterIds)
        engine.setParameter(id, 0.0f);
    return 0;
}

// Switching bypass on clears what still sounds in the engine, under the same handshake as suspend.
// The answer false tells the host that the plug-in has no bypass of its own.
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
    // A single input channel turns on InputMono2All. The false below declines the arrangement
    // itself, so the channel counts stay as set in init().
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
    // Every other question gets a definite no; in VST 2 an answer of 0 would mean "don't know".
    return std::strcmp(text, "2in2out") == 0 ? 1 : -1;
}

// The order counts: window events come first, so that changes they cause are handled in this same
// call, and pending parameter values go last, after the rebuild and the engine's idle work.
VstInt32 ReverbEffect::fxIdle() {
    // Input, paints and timers of the open editor window.
    cpIdlePump();
    EditorWindowInterface* window = updatableWindow();
    // Off the window's thread the refreshes wait for an idle call on it.
    const bool serve = canServeWindow();
    // serve is tested before the exchange, so that the flag stays raised when this call cannot
    // serve the window.
    if (serve && fullRefresh.exchange(false)) {
        pushParamsToGUI();
        pushStringParamsToGUI();
        if (settingsRefresh.exchange(false))
            pushSettingsToGUI();
    }
    if (serve && nameChanged.exchange(false)) {
        if (window != nullptr)
            window->setPresetName(programs[curProgram].name);
    }
    // However many changes arrived since the last idle call, they share one flag and cost one
    // rebuild.
    if (irRebuildPending)
        rebuildIR();
    // Counts idle calls in a row without audio and stops at INT_MAX instead of overflowing. With a
    // limit of 20, the 21st such call is the first to zero the meters.
    if (processed.exchange(false))
        idleCount = 0;
    else if (idleCount < INT_MAX)
        ++idleCount;
    if (idleCount > kIdleWithoutAudio)
        stopProcess();

    const bool busy = engine.isBusy();
    const bool buttonDown = mouseButtonHeld();
    if (!buttonDown)
        endOpenEdits();
    // Only a busy engine together with a held button skips engine.idle; the work then waits for an
    // idle call after the release.
    if (busy && buttonDown) {
        // No mode change while the user drags.
        if (window != nullptr)
            window->showProcessing(false);
    } else {
        if (window != nullptr)
            window->showProcessing(busy);
        // Left out while a block is being processed; the next idle call tries again.
        if (!inProcess)
            engine.idle(idleCount > kIdleWithoutAudio);
    }
    pushPendingParamsToGUI();
    lastIdleTick = tickCount();
    // In VST 2 a nonzero answer asks the host to keep the idle calls coming.
    return 1;
}

// Carries out what a text causes, such as loading a file, but does not store the text;
// setParameterFromText does that. The result is true even when a load fails, since the user has
// been told by a message box.
bool ReverbEffect::setStringParameter(int id, const char* text) {
    const char* value = text != nullptr ? text : "";
    const bool playImportIR = isOn(settingsStore, ParamId::PlayImportIR);
    switch (static_cast<ParamId>(id)) {
    case ParamId::ModFileName:
        if (*value == '\0') {
            modelStore.clear();
        } else {
            // A name that would leave the content folder is not loaded.
            if (!modelStore.loadContentModel(value))
                messageBox(std::string(productName) + ": Load Model",
                           std::string(value) + " could not be loaded.", kButtonOK);
        }
        if (!playImportIR)
            irRebuildPending = true;
        break;
    case ParamId::ImportIRWaveFile1:
    case ParamId::ImportIRWaveFile2:
    case ParamId::ImportIRWaveFile3: {
        // Each file fills a pair of channels: files 1, 2 and 3 start at channels 0, 2 and 4. This
        // needs the three ids to be consecutive.
        const int slot = (id - toIndex(ParamId::ImportIRWaveFile1)) * 2;
        const int result = importStore.importAudioFile(value, slot);
        if (const char* message = importResultMessage(result))
            messageBox(importMessageTitle(), std::string(value) + message, kButtonOK);
        if (playImportIR)
            irRebuildPending = true;
        break;
    }
    case ParamId::IRImportGain:
        setParameter(id, paramTextToValue(id, value));
        break;
    default:
        break;
    }
    return true;
}

float ReverbEffect::hostValueFromText(int id, const char* text) const {
    float v = paramTextToValue(id, text);
    if (id == toIndex(ParamId::IRMainTime)) {
        // Seconds of the model's length.
        const double seconds = std::atof(text) * kMainTimeSecondsFactor;
        const int length = modelStore.minLength();
        // Solves the formula of getParameterDisplay for the value. With 96000 samples at 48000 Hz,
        // 3 scaled seconds give 48000 * 3 / 96000 - 0.5 = 1.0, and 1 gives 0.0. Without a model
        // the value from paramTextToValue stands, and the clamp below keeps longer or shorter
        // times within 0..1.
        if (length > 0)
            v = static_cast<float>(modelStore.sampleRate() * seconds / length - 0.5);
    }
    return clampf(0.0f, v, 1.0f);
}

bool ReverbEffect::string2parameter(vst::VstInt32 index, char* text) {
    // A value typed into the host's own parameter field; the host already knows of the change.
    if (text == nullptr || index < 0 || index >= kNumHostParams)
        return false;
    setParameter(index, hostValueFromText(index, text));
    return true;
}

// Used for text that the host does not know of yet: a host parameter goes through
// setParameterAutomated, so that the host can record the change. Null counts as empty text.
bool ReverbEffect::setParameterFromText(int id, const char* text) {
    const char* value = text != nullptr ? text : "";
    setStringParameter(id, value);
    if (id >= 0 && id < kNumHostParams)
        setParameterAutomated(id, hostValueFromText(id, value));
    settingsStore.setString(id, value);
    if (EditorWindowInterface* window = updatableWindow())
        window->updateParameterText(id, value);
    return true;
}

const char* ReverbEffect::getParameterString(int id) {
    if (id >= toIndex(ParamId::ModFileName) && id <= toIndex(ParamId::ImportIRWaveFile3))
        return settingsStore.getString(id);
    // The text lands in one member buffer, so the returned pointer shows the next parameter's text
    // after another such call; copy it if it has to last.
    getParameterDisplay(id, parameterString);
    return parameterString;
}

void ReverbEffect::endOpenEdits() {
    for (int id = 0; id < kNumHostParams; ++id) {
        if (editOpen[id]) {
            // Cleared before the host is called, so that a call back into the effect cannot end
            // the same edit twice.
            editOpen[id] = false;
            endEdit(id);
        }
    }
}

EditorWindowInterface* ReverbEffect::getEditorWindow() {
    return editorWindow;
}

void ReverbEffect::pushParamsToGUI() {
    EditorWindowInterface* window = updatableWindow();
    if (window == nullptr)
        return;
    // Host parameters are read from the engine; the settings beyond them come from the store in
    // pushSettingsToGUI.
    for (int id = 0; id < kNumHostParams; ++id)
        window->updateParameter(id, engine.getParameter(id));
}

void ReverbEffect::pushStringParamsToGUI() {
    EditorWindowInterface* window = updatableWindow();
    if (window == nullptr)
        return;
    for (int id = toIndex(ParamId::ModFileName); id <= toIndex(ParamId::ApplicationString); ++id)
        window->updateParameterText(id, settingsStore.getString(id));
}

void ReverbEffect::pushSettingsToGUI() {
    EditorWindowInterface* window = updatableWindow();
    if (window == nullptr)
        return;
    for (int id = toIndex(ParamId::ImportIRWaveFile1); id <= toIndex(ParamId::ImportIRWaveFile3); ++id)
        window->updateParameterText(id, settingsStore.getString(id));
    // A setting missing from this list is not shown when a whole state is loaded, so a new one has
    // to be added here too.
    static constexpr ParamId kSettings[] = {
        ParamId::ImportStereoSwitch, ParamId::IRDirectSwitch,     ParamId::IRRemoveSilence,
        ParamId::IRImportGain,       ParamId::PlayImportIR,       ParamId::RestoreGlobalsInPreset,
        ParamId::AuxCtrl1Assignment, ParamId::AuxCtrl2Assignment, ParamId::ToolTipEnable,
        ParamId::LatencyMode,        ParamId::KnobMode,           ParamId::InputMute,
        ParamId::InputMono2All};
    for (ParamId id : kSettings)
        window->updateParameter(toIndex(id), static_cast<float>(settingsStore.getValue(toIndex(id))));
    window->setPresetName(programs[curProgram].name);
    // The channels shown come from a stream: a negative one shows the first channel.
    EditorViewState state = settingsStore.viewState();
    state.modelChannel = std::max(state.modelChannel, 0);
    state.importChannel = std::max(state.importChannel, 0);
    window->setViewState(state);
}

// Each of the three checks the thread itself, so off the window's thread this does nothing and
// leaves no flag for later.
void ReverbEffect::refreshGUI() {
    pushParamsToGUI();
    pushStringParamsToGUI();
    pushSettingsToGUI();
}

void ReverbEffect::pushPendingParamsToGUI() {
    if (!canServeWindow())
        return;
    EditorWindowInterface* window = updatableWindow();
    for (int id = 0; id <= kLastParamId; ++id) {
        // The flag is taken before the value is read: a change arriving in between raises it again
        // and is shown next time, while the other order could lose it. Several changes to one id
        // show as the latest value.
        if (pushToGUI[id].exchange(false) && window != nullptr)
            window->updateParameter(id, getParameter(id));
    }
}

// Without an editor the caller's state stays as it was. getViewState may be called from any
// thread, so updatableWindow is not needed here.
void ReverbEffect::readEditorViewState(EditorViewState& state) {
    if (EditorWindowInterface* window = getEditorWindow())
        state = window->getViewState();
}

int ReverbEffect::getModelIRInfo(IRInfo& info) {
    return fillIRInfo(modelStore, info);
}

int ReverbEffect::getImportIRInfo(IRInfo& info) {
    return fillIRInfo(importStore, info);
}

bool ReverbEffect::saveImportAsModel(const char* path) {
    importStore.analyseIfNeeded(isOn(settingsStore, ParamId::IRDirectSwitch));
    const float gain = static_cast<float>(settingsStore.getValue(toIndex(ParamId::IRImportGain)));
    uint32_t gainBits = 0;
    // The gain is handed over as its bit pattern, not as a converted number: 0.5 becomes
    // 0x3F000000.
    std::memcpy(&gainBits, &gain, sizeof gainBits);
    return importStore.save(path, isOn(settingsStore, ParamId::IRRemoveSilence) ? 1 : 0, gainBits,
                            paramTextToValue(toIndex(ParamId::ERTailCross), "30ms"));
}

void ReverbEffect::rebuildIR() {
    // Cleared first, so that a change arriving during the load asks for another rebuild.
    irRebuildPending = false;
    // The import takes its switches from the settings and plays with gain 1 and mode 0. A model
    // brings its direct and silence switches and its gain in its own header, and the mode comes
    // from RevMode.
    if (isOn(settingsStore, ParamId::PlayImportIR)) {
        const bool directSwitch = isOn(settingsStore, ParamId::IRDirectSwitch);
        importStore.analyseIfNeeded(directSwitch);
        loadIRIntoEngine(importStore, isOn(settingsStore, ParamId::ImportStereoSwitch), directSwitch,
                         isOn(settingsStore, ParamId::IRRemoveSilence), 1.0f, 0);
        return;
    }
    const ModelHeader& header = modelStore.header();
    // The stored import gain is 0..1 for -24..+24 dB; a value outside comes from a damaged file.
    float importGain = header.importGain;
    // A NaN would slip through the clamp's comparisons, so it is replaced first; 0.5 is the middle
    // of the range, 0 dB.
    if (!std::isfinite(importGain))
        importGain = 0.5f;
    importGain = clampf(0.0f, importGain, 1.0f);
    const float gain = importGainFactor(importGain);
    // Rounds to the nearest of the steps 0 to 8: 0.375 gives 3.5, cut to 3.
    const int mode = static_cast<int>(getParameter(toIndex(ParamId::RevMode)) * 8.0f + 0.5f);
    loadIRIntoEngine(modelStore, isSwitchOn(getParameter(toIndex(ParamId::IRStereoMode))),
                     header.directSwitch != 0, header.removeSilence != 0, gain, mode);
}

// Picks the channels that the engine plays. Two channels are taken as they are, four either whole
// or as the pair 0 and 3, six as the first four or the last two. Any other count passes an empty
// summary and null channels, so the engine is still told that there is nothing to play.
bool ReverbEffect::loadIRIntoEngine(ModelStore& store, bool trueStereo, bool directSwitch, bool removeSilence,
                                    float gain, int mode) {
    const int n = store.channelCount();
    float** samples = store.samples();
    float* channels[kModelMaxChannels] = {};
    ModelChannelSummary summary{};
    ModelChannelEntry entries[kModelMaxChannels] = {};
    if (n != 2 && n != 4 && n != 6) {
        summary.entryCount = 0;
        summary.minLength = 0;
        summary.minGain = 0.0f;
        summary.sampleRate = store.sampleRate();
    } else if (n == 4 && !trueStereo) {
        // The two direct paths of a true-stereo set: left to left and right to right.
        store.describeChannels(0, 3, summary, entries);
        channels[0] = samples[0];
        channels[1] = samples[3];
    } else {
        int first = 0;
        int count = n;
        // A six-channel set holds the true-stereo paths in channels 0 to 3 and a plain stereo pair
        // in 4 and 5.
        if (n == 6) {
            first = trueStereo ? 0 : 4;
            count = trueStereo ? 4 : 2;
        }
        store.describeChannels(first, count, summary, entries);
        // Keeps the peak within the shortest channel: a peak index of 500 with a length of 400
        // becomes 400.
        summary.minPeakIndex = std::min(summary.minPeakIndex, summary.minLength);
        for (int k = 0; k < count; ++k)
            channels[k] = samples[first + k];
    }
    // The samples are passed on unscaled with the gain beside them, so the summary's own gain has
    // to be brought in line here.
    summary.minGain *= gain;
    return engine.loadIR(channels, summary, entries, directSwitch, removeSilence, gain, mode);
}

// Runs after a state is read. Failures are gathered into one text, so that the user gets a single
// message box instead of up to three.
void ReverbEffect::reimportAudioFiles() {
    std::string failures;
    for (int id = toIndex(ParamId::ImportIRWaveFile1); id <= toIndex(ParamId::ImportIRWaveFile3); ++id) {
        const char* name = settingsStore.getString(id);
        const int slot = (id - toIndex(ParamId::ImportIRWaveFile1)) * 2;
        // The names come from a stream: only regular files are opened (a named pipe or a device
        // would hold the host's thread), anything else empties its pair as a failed import does.
        int result = kImportCannotOpen;
        // For a refused name result keeps kImportCannotOpen, so the file still appears among the
        // failures.
        if (*name == '\0' || CPFileInfo(name).isReadableRegularFile())
            result = importStore.importAudioFile(name, slot);
        else
            importStore.importAudioFile("", slot);
        if (const char* message = importResultMessage(result)) {
            if (!failures.empty())
                failures += "\n";
            failures += std::string(name) + message;
        }
    }
    if (!failures.empty())
        messageBox(importMessageTitle(), failures, kButtonOK);
}
