// The effect the host sees: owns the reverb engine, the settings store and the two model stores,
// and answers the host's VST operations. Every parameter change runs through applyParameter.
#pragma once

#include "EditorWindowInterface.h"
#include "ModelStore.h"
#include "ParamTables.h"
#include "PluginEffectBase.h"
#include "PresetTarget.h"
#include "ReverbEngine.h"
#include "SettingsStore.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The channels of a model store as the editor's impulse-response views take them.
struct IRInfo {
    float** samples = nullptr;
    int channels = 0;
    int length = 0;
    int sampleRate = 0;
};

// One program: its chunk and its name.
struct ProgramSlot {
    std::vector<uint8_t> chunk;
    char name[vst::kVstMaxProgNameLen] = {};
};

class AEffEditor;
class ReverbEffect;

// Makes the editor of an effect and names its window. The editor library lies above the effect,
// so the module installs its creator (ReverbEffect::setEditorCreator) before the first effect is
// made; without one an effect has no editor.
typedef AEffEditor* (*EditorCreator)(ReverbEffect& effect, EditorWindowInterface*& window);

class ReverbEffect : public PluginEffectBase, public PresetTarget {
public:
    explicit ReverbEffect(vst::audioMasterCallback audioMaster);
    // Closes and deletes the editor first: its window may still write into the effect.
    ~ReverbEffect() override;

    static void setEditorCreator(EditorCreator creator);
    // The millisecond tick count of the idle calls (the timers' clock, wrapping at 2^32).
    static uint32_t tickCount();
    uint32_t lastIdleTickCount() const { return lastIdleTick; }

    void setParameter(vst::VstInt32 index, float value) override;
    float getParameter(vst::VstInt32 index) override;
    void setParameterAutomated(vst::VstInt32 index, float value) override;
    void process(float** inputs, float** outputs, vst::VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, vst::VstInt32 sampleFrames) override;
    void setProgram(vst::VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(vst::VstInt32 index, char* label) override;
    void getParameterDisplay(vst::VstInt32 index, char* text) override;
    void getParameterName(vst::VstInt32 index, char* text) override;
    vst::VstInt32 getChunk(void** data, bool isPreset) override;
    vst::VstInt32 setChunk(void* data, vst::VstInt32 byteSize, bool isPreset) override;
    void setSampleRate(float rate) override;
    void setBlockSize(vst::VstInt32 size) override;
    void suspend() override;
    void resume() override;
    bool canParameterBeAutomated(vst::VstInt32 index) override;
    bool getProgramNameIndexed(vst::VstInt32 category, vst::VstInt32 index, char* text) override;
    bool copyProgram(vst::VstInt32 destination) override;
    bool setSpeakerArrangement(vst::VstSpeakerArrangement* input,
                               vst::VstSpeakerArrangement* output) override;
    bool setBypass(bool onOff) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    vst::VstInt32 canDo(char* text) override;
    bool string2parameter(vst::VstInt32 index, char* text) override;
    vst::VstInt32 fxIdle() override;
    vst::VstInt32 startProcess() override;
    vst::VstInt32 stopProcess() override;

    // The path of every parameter change: rebuild rules, settings store, engine, editor.
    void applyParameter(int id, float value, bool notifyGUI) override;

    // What the preset code reads and restores besides the parameters.
    float presetParameter(int id) override { return getParameter(id); }
    void presetName(char* name) override { getProgramName(name); }
    void setPresetName(const char* name) override;
    // Runs what a read Full stream asks for: the audio imports again, the editor refreshes.
    void finishChunkRead(const ChunkReadResult& result);

    // String parameters 93-104: the model load (93), the audio imports (97-99) with their
    // messages, the import gain (104). The caller keeps the store's copy of the text. True.
    bool setStringParameter(int id, const char* text);
    // The editor's typed entry: the string action, the value (seconds for IRMainTime) set as an
    // automated write, the stored text and the window's text. True.
    bool setParameterFromText(int id, const char* text);
    // 93-99: the stored text; otherwise the display text in a buffer the next call overwrites.
    const char* getParameterString(int id);
    // Closes every automation edit that is open (the host's endEdit).
    void endOpenEdits();

    // The editor's window; null while there is no editor, and every push is then a no-op. The
    // pushes reach it only on the thread that opened the editor; elsewhere they are flagged and
    // shown by the next idle call on that thread.
    EditorWindowInterface* getEditorWindow();
    void pushParamsToGUI();
    void pushStringParamsToGUI();
    void pushSettingsToGUI();
    void refreshGUI();
    void pushPendingParamsToGUI();
    // Copies the window's view state into `state`; leaves it while there is no window.
    void readEditorViewState(EditorViewState& state) override;

    // The channels of the loaded model and of the imported response; the channel count.
    int getModelIRInfo(IRInfo& info);
    int getImportIRInfo(IRInfo& info);
    // Saves the imported response as a user model (analysed first when needed).
    bool saveImportAsModel(const char* path);

    // Hands the loaded model or the imported response to the engine and clears irRebuildPending.
    void rebuildIR();
    // Chooses the store's channels for the engine and loads them with their analysis.
    bool loadIRIntoEngine(ModelStore& store, bool trueStereo, bool directSwitch, bool removeSilence,
                          float gain, int mode);
    // Imports ImportIRWaveFile1-3 again (a restored state names them); one message for failures.
    void reimportAudioFiles();

    ModelStore& loadedModelStore() override { return modelStore; }
    ModelStore& importedModelStore() { return importStore; }
    SettingsStore& getSettingsStore() { return settingsStore; }

private:
    // The host value that a typed text stands for; id 33 is typed in seconds of the model.
    float hostValueFromText(int id, const char* text) const;
    friend class ReverbEffectTestAccess;

    void init();
    void saveProgram(int program);
    // The whole state as a Full preset stream; empty on failure.
    std::vector<uint8_t> writeStateChunk();
    // Shows a value in the editor window at once, or flags it when the window cannot be updated
    // on this thread. Ids outside 0-116 never reach the window.
    void updateEditorParameter(int id, float value);
    // The editor window when it may be updated on this thread, else null.
    EditorWindowInterface* updatableWindow();
    // Whether a flagged refresh can be served on this thread (no window, or an updatable one).
    bool canServeWindow() { return editorWindow == nullptr || updatableWindow() != nullptr; }
    // The left or right mouse button held in the editor's window (polled without an editor).
    bool mouseButtonHeld();

    // Members in the order of the effect's data model.
    ReverbEngine engine;
    SettingsStore settingsStore;
    ModelStore modelStore;
    ModelStore importStore;
    std::atomic<bool> irRebuildPending{true};
    ProgramSlot programs[1];
    // Host parameters flagged for the editor (and the other ids when set off the window's thread).
    std::atomic<bool> pushToGUI[kLastParamId + 1];
    bool editOpen[kNumHostParams];
    // Set by chunk and program calls on whatever thread the host uses; served by the idle call.
    std::atomic<bool> fullRefresh{false};
    // With fullRefresh: the restored state holds settings and a view state for the editor too.
    std::atomic<bool> settingsRefresh{false};
    std::vector<uint8_t> chunkBuffer; // the chunk last handed to the host
    uint32_t lastIdleTick = 0;
    std::atomic<bool> processed{false};
    int idleCount = 0;
    std::atomic<bool> inProcess{false};
    std::atomic<bool> suspended{true};
    std::atomic<bool> resetting{false};
    std::atomic<bool> nameChanged{false};
    bool deferResumeWork = false;
    EditorWindowInterface* editorWindow = nullptr; // the window of the editor, owned by it
    // The display text that getParameterString returns.
    char parameterString[kParamTextCapacity] = {};
};
