// The calls that the preset code makes on the effect whose state it writes and restores.
#pragma once

#include "EditorViewState.h"

class ModelStore;

// What the effect does once a Full stream has been read: the settings store reports it instead
// of calling back into the effect.
struct ChunkReadResult {
    bool accepted = false;           // the header was accepted and the records applied
    bool modelLoaded = false;        // the named model was loaded into the loaded-model store
    bool reimportAudioFiles = false; // PlayImportIR came back on: import the named files again
    bool refreshSettings = false;    // show the restored settings in the editor
    bool refreshStrings = false;     // show the restored model strings in the editor
};

class PresetTarget {
public:
    // Every value read from a stream goes through here (settings store, engine, editor).
    virtual void applyParameter(int id, float value, bool notifyGUI) = 0;
    // The current value of a host parameter.
    virtual float presetParameter(int id) = 0;
    // The program name into name (kPresetProgramNameBuffer bytes), and a restored one.
    virtual void presetName(char* name) = 0;
    virtual void setPresetName(const char* name) = 0;
    // Copies the editor's view state into state; leaves it while there is no editor window.
    virtual void readEditorViewState(EditorViewState& state) = 0;
    // The store that a restored model name is loaded into.
    virtual ModelStore& loadedModelStore() = 0;

protected:
    ~PresetTarget() = default;
};
