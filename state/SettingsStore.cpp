/*
 * Keeps the internal settings in fields addressed by parameter id and carries them to the registry
 * and to the tail of a Full stream. The constructor lays registry values over the defaults;
 * setValue and setString then change memory, and saveToRegistry puts the global ones back under
 * the same value names. Setting LatencyMode is the exception that writes through at once.
 * writeFullTail stores the fields without ids or tags, so readChunk relies on its exact order and
 * field sizes.
 */
#include "SettingsStore.h"

#include "CPBinaryOutputStream.h"
#include "CPValue.h"
#include "ParamTables.h"
#include "ParamValues.h"
#include "SaturatingTrunc.h"

#include <climits>
#include <cmath>

namespace {

constexpr const char* kSection = "Settings";
// The text ids are contiguous, so id minus this gives the slot: 93 is 0 and 99 is 6.
constexpr int kFirstString = toIndex(ParamId::ModFileName);
constexpr int kLastString = toIndex(ParamId::ImportIRWaveFile3);

void readInt(const std::string& keyPath, const char* name, int32_t& field) {
    // Starting from the field's own value fixes the type that the text is parsed into; a failed
    // read leaves the field alone.
    CPValue value(static_cast<int>(field));
    if (readRegistryValue(keyPath, kSection, name, value))
        field = value.asInt();
}

void readBool(const std::string& keyPath, const char* name, bool& field) {
    CPValue value(field);
    if (readRegistryValue(keyPath, kSection, name, value))
        field = value.asBool();
}

} // namespace

// The member defaults are in place before the body runs, so a missing KnobMode, for instance,
// stays 3.
SettingsStore::SettingsStore(const std::string& keyPath) : _keyPath(keyPath) {
    readInt(_keyPath, "Aux1Assignment", _auxCtrl1Assignment);
    readInt(_keyPath, "Aux2Assignment", _auxCtrl2Assignment);
    readBool(_keyPath, "ImportTrueStereo", _importStereoSwitch);
    readBool(_keyPath, "RestoreGlobalsInPreset", _restoreGlobalsInPreset);
    readInt(_keyPath, "LatencyMode", _latencyMode);
    readInt(_keyPath, "KnobMode", _knobMode);
    readBool(_keyPath, "ToolTipEnable", _toolTipEnable);
}

double SettingsStore::getValue(int id) const {
    switch (static_cast<ParamId>(id)) {
    case ParamId::PlayImportIR:
        return _playImportIR ? 1.0 : 0.0;
    case ParamId::ImportStereoSwitch:
        return _importStereoSwitch ? 1.0 : 0.0;
    case ParamId::IRDirectSwitch:
        return _irDirectSwitch ? 1.0 : 0.0;
    case ParamId::IRRemoveSilence:
        return _irRemoveSilence ? 1.0 : 0.0;
    case ParamId::IRImportGain:
        return _irImportGain;
    case ParamId::RestoreGlobalsInPreset:
        return _restoreGlobalsInPreset ? 1.0 : 0.0;
    case ParamId::AuxCtrl1Assignment:
        return _auxCtrl1Assignment;
    case ParamId::AuxCtrl2Assignment:
        return _auxCtrl2Assignment;
    case ParamId::LatencyMode:
        return _latencyMode;
    case ParamId::ToolTipEnable:
        return _toolTipEnable ? 1.0 : 0.0;
    case ParamId::KnobMode:
        return _knobMode;
    case ParamId::InputMute:
        return _inputMute ? 1.0 : 0.0;
    case ParamId::InputMono2All:
        return _inputMono2All ? 1.0 : 0.0;
    default:
        return -1.0;
    }
}

void SettingsStore::setValue(int id, float value) {
    // Worked out for every id, though only the switch cases use it; 0.5 counts as on, 0.49 as off.
    const bool on = isSwitchOn(value);
    switch (static_cast<ParamId>(id)) {
    case ParamId::PlayImportIR:
        _playImportIR = on;
        break;
    case ParamId::ImportStereoSwitch:
        _importStereoSwitch = on;
        break;
    case ParamId::IRDirectSwitch:
        _irDirectSwitch = on;
        break;
    case ParamId::IRRemoveSilence:
        _irRemoveSilence = on;
        break;
    case ParamId::IRImportGain:
        _irImportGain = value;
        break;
    case ParamId::RestoreGlobalsInPreset:
        _restoreGlobalsInPreset = on;
        break;
    case ParamId::AuxCtrl1Assignment:
        _auxCtrl1Assignment = truncToInt(value);
        break;
    case ParamId::AuxCtrl2Assignment:
        _auxCtrl2Assignment = truncToInt(value);
        break;
    case ParamId::LatencyMode:
        _latencyMode = truncToInt(value);
        // The write's result is dropped: the new mode holds in memory even when the registry
        // refuses it.
        writeRegistryValue(_keyPath, kSection, "LatencyMode", CPValue(static_cast<int>(_latencyMode)));
        break;
    case ParamId::ToolTipEnable:
        _toolTipEnable = on;
        break;
    case ParamId::KnobMode:
        _knobMode = truncToInt(value);
        break;
    case ParamId::InputMute:
        _inputMute = on;
        break;
    case ParamId::InputMono2All:
        _inputMono2All = on;
        break;
    default:
        break;
    }
}

const char* SettingsStore::getString(int id) const {
    if (id < kFirstString || id > kLastString)
        return nullptr;
    return _strings[id - kFirstString].c_str();
}

void SettingsStore::setString(int id, const char* text) {
    if (id < kFirstString || id > kLastString)
        return;
    // A null pointer cannot be assigned to a std::string, hence the empty text.
    _strings[id - kFirstString] = text ? text : "";
}

bool SettingsStore::saveToRegistry() const {
    bool written = writeRegistryValue(_keyPath, kSection, "Aux1Assignment", CPValue(static_cast<int>(_auxCtrl1Assignment)));
    // The &= evaluates its right side even after a failure, so one refused value does not keep the
    // rest from being written.
    written &= writeRegistryValue(_keyPath, kSection, "Aux2Assignment", CPValue(static_cast<int>(_auxCtrl2Assignment)));
    written &= writeRegistryValue(_keyPath, kSection, "ImportTrueStereo", CPValue(_importStereoSwitch));
    written &= writeRegistryValue(_keyPath, kSection, "RestoreGlobalsInPreset", CPValue(_restoreGlobalsInPreset));
    written &= writeRegistryValue(_keyPath, kSection, "LatencyMode", CPValue(static_cast<int>(_latencyMode)));
    written &= writeRegistryValue(_keyPath, kSection, "KnobMode", CPValue(static_cast<int>(_knobMode)));
    written &= writeRegistryValue(_keyPath, kSection, "ToolTipEnable", CPValue(_toolTipEnable));
    return written;
}

void SettingsStore::writeFullTail(CPBinaryOutputStream& body, const char* programName) const {
    // The model strings have to come first: without globals, readChunk reads up to
    // ApplicationString and leaves the rest of the tail unread.
    for (int id = kFirstString; id <= kLastString; ++id)
        body.writeString(_strings[id - kFirstString]);
    body.write(_playImportIR.load());
    body.write(_importStereoSwitch);
    body.write(_restoreGlobalsInPreset);
    body.write(static_cast<int>(_auxCtrl1Assignment));
    body.write(static_cast<int>(_auxCtrl2Assignment));
    body.write(_toolTipEnable);
    // readChunk discards this value but still consumes its four bytes; leaving it out would shift
    // KnobMode and all that follows.
    body.write(static_cast<int>(_latencyMode));
    body.write(static_cast<int>(_knobMode));
    body.write(_irDirectSwitch);
    body.write(_irRemoveSilence);
    body.write(_inputMute);
    body.write(_inputMono2All);
    // Needs a zero-terminated name, which writeKind ensures by forcing a zero into the last byte
    // of its buffer.
    body.writeCString(programName);
    // The view state closes the tail, so a stream that ends before it leaves the current pages and
    // channels as they were.
    body.write(static_cast<int>(_viewState.topPage));
    body.write(static_cast<int>(_viewState.editSection));
    body.write(static_cast<int>(_viewState.modelChannel));
    body.write(static_cast<int>(_viewState.importChannel));
}
