// The preset-stream members of the settings store: they read the target's parameters, hand every
// loaded value to PresetTarget::applyParameter and load the named model into its model store.
#include "SettingsStore.h"

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "ModelStore.h"
#include "ParamTables.h"
#include "PresetTarget.h"

#include <cstring>
#include <exception>

namespace {

constexpr int kFirstString = toIndex(ParamId::ModFileName);

// Records may only set host parameters: an id outside them would reach the internal settings
// (LatencyMode writes the registry) or the meters.
bool isRecordId(int32_t id) {
    return id >= 0 && id < kNumHostParams;
}

} // namespace

bool SettingsStore::readRecords(CPBinaryInputStream& in, PresetKind expected, PresetTarget& target,
                                bool notifyGUI, int64_t& bodyEnd) {
    // A count that the declared data cannot hold is refused before anything is applied.
    PresetHeader header;
    if (!readPresetHeader(in, header) || !presetHeaderAccepts(header, expected))
        return false;

    // The setting as it is when the records are read decides, not the one the stream carries.
    const bool restoreGlobals = _restoreGlobalsInPreset;
    PresetBodyReader reader = presetBodyReader(in, header);
    bodyEnd = reader.end();
    for (uint32_t k = 0; k < header.recordCount; ++k) {
        int32_t id = 0;
        float value = 0.0f;
        if (!reader.readInt(id) || !reader.readFloat(value))
            break;
        if (!isRecordId(id) || (!restoreGlobals && isGlobalParameter(id)))
            continue;
        target.applyParameter(id, value, notifyGUI);
    }
    return true;
}

bool SettingsStore::readParameterRecords(CPBinaryInputStream& in, PresetKind expected, PresetTarget& target,
                                         bool notifyGUI) {
    int64_t bodyEnd = 0;
    return readRecords(in, expected, target, notifyGUI, bodyEnd);
}

bool SettingsStore::writeKind(CPBinaryOutputStream& out, PresetKind kind, PresetTarget& target) {
    CPMemBinaryOutputStream body;
    if (body.memFile() == nullptr || !body.memFile()->open())
        return false;
    PresetHeader header;
    writePresetRecords(
        body, kind, [&target](int id) { return target.presetParameter(id); }, header);
    if (kind == PresetKind::Full) {
        target.readEditorViewState(_viewState);
        char programName[kPresetProgramNameBuffer] = {};
        target.presetName(programName);
        programName[kPresetProgramNameBuffer - 1] = '\0';
        writeFullTail(body, programName);
    }
    return writePresetStream(out, body, header);
}

bool SettingsStore::writeChunk(CPBinaryOutputStream& out, PresetTarget& target) {
    return writeKind(out, PresetKind::Full, target);
}

ChunkReadResult SettingsStore::readChunk(CPBinaryInputStream& in, PresetTarget& target, bool withGlobals,
                                         bool notifyGUI) {
    ChunkReadResult result;
    int64_t bodyEnd = 0;
    if (!readRecords(in, PresetKind::Full, target, notifyGUI, bodyEnd))
        return result;
    result.accepted = true;
    PresetBodyReader tail(in, bodyEnd);

    // The model's strings go into the store directly: the model is loaded once, at the end.
    for (int id = kFirstString; id <= toIndex(ParamId::ApplicationString); ++id)
        tail.readString(_strings[id - kFirstString]);

    if (withGlobals) {
        for (int id = toIndex(ParamId::ImportIRWaveFile1); id <= toIndex(ParamId::ImportIRWaveFile3); ++id)
            tail.readString(_strings[id - kFirstString]);
        bool playImportIR = _playImportIR;
        tail.readBool(playImportIR);
        _playImportIR = playImportIR;
        tail.readBool(_importStereoSwitch);
        tail.readBool(_restoreGlobalsInPreset);
        tail.readInt(_auxCtrl1Assignment);
        tail.readInt(_auxCtrl2Assignment);
        tail.readBool(_toolTipEnable);
        // A loaded stream never changes LatencyMode.
        int32_t ignoredLatencyMode = 0;
        tail.readInt(ignoredLatencyMode);
        tail.readInt(_knobMode);
        tail.readBool(_irDirectSwitch);
        tail.readBool(_irRemoveSilence);
        tail.readBool(_inputMute);
        tail.readBool(_inputMono2All);
        std::string programName;
        if (tail.readString(programName)) {
            // The effect copies a bounded, terminated name; an embedded zero ends it here.
            char name[kPresetProgramNameBuffer] = {};
            std::strncpy(name, programName.c_str(), sizeof name - 1);
            target.setPresetName(name);
        }
        tail.readInt(_viewState.topPage);
        tail.readInt(_viewState.editSection);
        tail.readInt(_viewState.modelChannel);
        tail.readInt(_viewState.importChannel);

        // The imported files are read again, so that a restored import plays as it was saved.
        result.reimportAudioFiles = _playImportIR;
        target.applyParameter(toIndex(ParamId::PlayImportIR), _playImportIR ? 1.0f : 0.0f, notifyGUI);
        target.applyParameter(toIndex(ParamId::InputMute), _inputMute ? 1.0f : 0.0f, notifyGUI);
        target.applyParameter(toIndex(ParamId::InputMono2All), _inputMono2All ? 1.0f : 0.0f, notifyGUI);
        result.refreshSettings = notifyGUI;
    }

    // A name that would leave the content folder loads nothing: the model is cleared.
    ModelStore& model = target.loadedModelStore();
    result.modelLoaded = model.loadContentModel(_strings[0]);
    result.refreshStrings = notifyGUI;
    return result;
}

bool SettingsStore::saveKindFile(const char* path, PresetKind kind, PresetTarget& target) {
    return writeFileAtomically(path != nullptr ? path : "",
                               [&](CPBinaryOutputStream& out) { return writeKind(out, kind, target); });
}

bool SettingsStore::loadKindFile(const char* path, PresetKind kind, PresetTarget& target) {
    try {
        CPFileBinaryInputStream in(path != nullptr ? path : "");
        return readParameterRecords(in, kind, target, true);
    } catch (...) {
        return false;
    }
}

bool SettingsStore::savePresetFile(const char* path, PresetTarget& target) {
    return saveKindFile(path, PresetKind::Full, target);
}

ChunkReadResult SettingsStore::loadPresetFile(const char* path, PresetTarget& target, bool withGlobals) {
    try {
        CPFileBinaryInputStream in(path != nullptr ? path : "");
        return readChunk(in, target, withGlobals, true);
    } catch (...) {
        return ChunkReadResult();
    }
}

bool SettingsStore::saveEQPresetFile(const char* path, PresetTarget& target) {
    return saveKindFile(path, PresetKind::EQ, target);
}

bool SettingsStore::loadEQPresetFile(const char* path, PresetTarget& target) {
    return loadKindFile(path, PresetKind::EQ, target);
}

bool SettingsStore::saveTailPresetFile(const char* path, PresetTarget& target) {
    return saveKindFile(path, PresetKind::RenderTail, target);
}

bool SettingsStore::loadTailPresetFile(const char* path, PresetTarget& target) {
    return loadKindFile(path, PresetKind::RenderTail, target);
}
