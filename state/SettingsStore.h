// The effect's internal parameters 93 to 112 (string parameters, switches, import gain, setting
// choices) and the saved editor view state. Seven of them are global settings kept in the
// registry: read at construction, written by saveToRegistry (LatencyMode also when it is set).
#pragma once

#include "EditorViewState.h"
#include "ParamValues.h"
#include "PresetStream.h"
#include "PresetTarget.h"
#include "ProductRegistry.h"

#include <atomic>
#include <cstdint>
#include <string>

class CPBinaryInputStream;
class CPBinaryOutputStream;

class SettingsStore {
public:
    // The defaults, then the seven registry values under keyPath that exist and are not empty.
    explicit SettingsStore(const std::string& keyPath = registryKeyPath());

    // Ids 100 to 112: bools as 0.0 or 1.0, integers as their value, 104 as stored; else -1.0.
    double getValue(int id) const;
    // Ids 100 to 112 only. Bools become isSwitchOn(value) (on from 0.5, NaN off), integers the
    // value truncated toward zero (NaN as 0, saturated to the int range), 104 the float as it is.
    // Id 108 (LatencyMode) is also written to the registry at once.
    void setValue(int id, float value);
    // Ids 93 to 99: the text (valid until it changes); else null.
    const char* getString(int id) const;
    // Ids 93 to 99; other ids are ignored. A null text counts as empty.
    void setString(int id, const char* text);

    // Writes the seven registry values from the current fields; false when one of them could not
    // be written.
    bool saveToRegistry() const;

    // Preset streams. Every value reaches the target through PresetTarget::applyParameter; the
    // store's own fields are written directly, so that a loaded stream never writes the registry.
    // Reads the header (kind `expected`) and applies the records; Input and DryWet only while
    // RestoreGlobalsInPreset is on. False, with nothing applied, for a refused header, another
    // kind or a record count that the data cannot hold.
    bool readParameterRecords(CPBinaryInputStream& in, PresetKind expected, PresetTarget& target,
                              bool notifyGUI);
    // A Full stream of the effect's state.
    bool writeChunk(CPBinaryOutputStream& out, PresetTarget& target);
    // Reads a Full stream; without withGlobals only the records and the four model strings. Ends
    // with the load of the named model (none for a name that leaves the content folder). The
    // result says what the target does next: with withGlobals and PlayImportIR it imports the
    // named audio files again, and with notifyGUI it refreshes its editor. Text lengths are
    // bounded by the stream's declared data; a value that is not there in full leaves its field
    // as it was.
    ChunkReadResult readChunk(CPBinaryInputStream& in, PresetTarget& target, bool withGlobals, bool notifyGUI);
    bool savePresetFile(const char* path, PresetTarget& target);
    ChunkReadResult loadPresetFile(const char* path, PresetTarget& target, bool withGlobals);
    bool saveEQPresetFile(const char* path, PresetTarget& target);
    bool loadEQPresetFile(const char* path, PresetTarget& target);
    bool saveTailPresetFile(const char* path, PresetTarget& target);
    bool loadTailPresetFile(const char* path, PresetTarget& target);

    // The Full tail: this store's fields with the given program name (LatencyMode included).
    void writeFullTail(CPBinaryOutputStream& body, const char* programName) const;

    int latencyMode() const { return _latencyMode; }
    EditorViewState& viewState() { return _viewState; }
    const EditorViewState& viewState() const { return _viewState; }
    const std::string& keyPath() const { return _keyPath; }

private:
    static constexpr int kNumStrings = 7;

    bool readRecords(CPBinaryInputStream& in, PresetKind expected, PresetTarget& target, bool notifyGUI,
                     int64_t& bodyEnd);
    bool writeKind(CPBinaryOutputStream& out, PresetKind kind, PresetTarget& target);
    bool saveKindFile(const char* path, PresetKind kind, PresetTarget& target);
    bool loadKindFile(const char* path, PresetKind kind, PresetTarget& target);

    std::string _strings[kNumStrings];      // 93 ModFileName .. 99 ImportIRWaveFile3
    std::atomic<bool> _playImportIR{false}; // 100: read by setParameter on any host thread
    bool _importStereoSwitch = false;       // 101
    bool _irDirectSwitch = true;            // 102
    bool _irRemoveSilence = true;           // 103
    bool _restoreGlobalsInPreset = true;    // 105
    bool _toolTipEnable = true;             // 109
    bool _inputMute = false;                // 111
    bool _inputMono2All = false;            // 112
    float _irImportGain = 0.5f;             // 104
    int32_t _latencyMode = 0;               // 108
    int32_t _knobMode = 3;                  // 110
    int32_t _auxCtrl1Assignment = 9;        // 106
    int32_t _auxCtrl2Assignment = 10;       // 107
    EditorViewState _viewState;
    std::string _keyPath;
};
