// The effect's internal parameters 93 to 112 (string parameters, switches, import gain, setting
// choices) and the saved editor view state. Seven of them are global settings kept in the
// registry: read at construction, written by saveToRegistry (LatencyMode also when it is set).
#pragma once

#include "EditorViewState.h"
#include "PresetStream.h"
#include "ProductRegistry.h"

#include <atomic>
#include <cstdint>
#include <string>

// LatencyMode 0, 1 or 2: 0, 2048 or 8192 samples of latency (convolver exponent 0, 11 or 13).
constexpr int kNumLatencyModes = 3;

class CPBinaryInputStream;
class CPBinaryOutputStream;
class ReverbEffect;

class SettingsStore {
public:
    // The defaults, then the seven registry values under keyPath that exist and are not empty.
    explicit SettingsStore(const std::string& keyPath = registryKeyPath());

    // Ids 100 to 112: bools as 0.0 or 1.0, integers as their value, 104 as stored; else -1.0.
    double getValue(int id) const;
    // Ids 100 to 112 only. Bools become value != 0 (NaN counts as non-zero), integers the value
    // truncated toward zero (NaN as 0, saturated to the int range), 104 the float as it is.
    // Id 108 (LatencyMode) is also written to the registry at once.
    void setValue(int id, float value);
    // Ids 93 to 99: the text (valid until it changes); else null.
    const char* getString(int id) const;
    // Ids 93 to 99; other ids are ignored. A null text counts as empty.
    void setString(int id, const char* text);

    // Writes the seven registry values from the current fields.
    void saveToRegistry() const;

    // Preset streams. Every value reaches the effect through ReverbEffect::applyParameter; the
    // store's own fields are written directly, so that a loaded stream never writes the registry.
    // These members work on the effect and are built with it (ondevar_core).
    // Reads the header (kind `expected`) and applies the records; Input and DryWet only while
    // RestoreGlobalsInPreset is on. False, with nothing applied, for a refused header, another
    // kind or a record count that the data cannot hold.
    bool readParameterRecords(CPBinaryInputStream& in, PresetKind expected, ReverbEffect& effect,
                              bool notifyGUI);
    // A Full stream of the effect's state.
    bool writeChunk(CPBinaryOutputStream& out, ReverbEffect& effect);
    // Reads a Full stream; without withGlobals only the records and the four model strings. Ends
    // with the load of the named model (none for a name that leaves the content folder), whose
    // result it returns. With withGlobals and PlayImportIR the named audio files are imported
    // again. Text lengths are bounded by the stream's declared data; a value that is not there
    // in full leaves its field as it was.
    bool readChunk(CPBinaryInputStream& in, ReverbEffect& effect, bool withGlobals, bool notifyGUI);
    bool savePresetFile(const char* path, ReverbEffect& effect);
    bool loadPresetFile(const char* path, ReverbEffect& effect, bool withGlobals);
    bool saveEQPresetFile(const char* path, ReverbEffect& effect);
    bool loadEQPresetFile(const char* path, ReverbEffect& effect);
    bool saveTailPresetFile(const char* path, ReverbEffect& effect);
    bool loadTailPresetFile(const char* path, ReverbEffect& effect);

    // The Full tail: this store's fields with the given program name (LatencyMode included).
    void writeFullTail(CPBinaryOutputStream& body, const char* programName) const;

    int latencyMode() const { return _latencyMode; }
    EditorViewState& viewState() { return _viewState; }
    const EditorViewState& viewState() const { return _viewState; }
    const std::string& keyPath() const { return _keyPath; }

private:
    static constexpr int kNumStrings = 7;

    bool readRecords(CPBinaryInputStream& in, PresetKind expected, ReverbEffect& effect, bool notifyGUI,
                     int64_t& bodyEnd);
    bool writeKind(CPBinaryOutputStream& out, PresetKind kind, ReverbEffect& effect);
    bool saveKindFile(const char* path, PresetKind kind, ReverbEffect& effect);
    bool loadKindFile(const char* path, PresetKind kind, ReverbEffect& effect);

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
