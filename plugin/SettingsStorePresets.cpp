// The preset-stream members of the settings store: they read the effect's parameters, hand every
// loaded value to ReverbEffect::applyParameter and load the named model into its model store.
#include "SettingsStore.h"

#include "CPBinaryInputStream.h"
#include "CPBinaryOutputStream.h"
#include "CPFileInfo.h"
#include "ParamTables.h"
#include "ReverbEffect.h"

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

bool SettingsStore::readRecords(CPBinaryInputStream& in, PresetKind expected, ReverbEffect& effect,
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
        effect.applyParameter(id, value, notifyGUI);
    }
    return true;
}

bool SettingsStore::readParameterRecords(CPBinaryInputStream& in, PresetKind expected, ReverbEffect& effect,
                                         bool notifyGUI) {
    int64_t bodyEnd = 0;
    return readRecords(in, expected, effect, notifyGUI, bodyEnd);
}

bool SettingsStore::writeKind(CPBinaryOutputStream& out, PresetKind kind, ReverbEffect& effect) {
    CPMemBinaryOutputStream body;
    if (body.memFile() == nullptr || !body.memFile()->open())
        return false;
    PresetHeader header;
    writePresetRecords(
        body, kind, [&effect](int id) { return effect.getParameter(id); }, header);
    if (kind == PresetKind::Full) {
        effect.readEditorViewState(_viewState);
        char programName[kPresetProgramNameBuffer] = {};
        effect.getProgramName(programName);
        programName[kPresetProgramNameBuffer - 1] = '\0';
        writeFullTail(body, programName);
    }
    return writePresetStream(out, body, header);
}

bool SettingsStore::writeChunk(CPBinaryOutputStream& out, ReverbEffect& effect) {
    return writeKind(out, PresetKind::Full, effect);
}

bool SettingsStore::readChunk(CPBinaryInputStream& in, ReverbEffect& effect, bool withGlobals,
                              bool notifyGUI) {
    int64_t bodyEnd = 0;
    if (!readRecords(in, PresetKind::Full, effect, notifyGUI, bodyEnd))
        return false;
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
            effect.setProgramName(name);
        }
        tail.readInt(_viewState.topPage);
        tail.readInt(_viewState.editSection);
        tail.readInt(_viewState.modelChannel);
        tail.readInt(_viewState.importChannel);

        // The imported files are read again, so that a restored import plays as it was saved.
        if (_playImportIR)
            effect.reimportAudioFiles();
        effect.applyParameter(toIndex(ParamId::PlayImportIR), _playImportIR ? 1.0f : 0.0f, notifyGUI);
        effect.applyParameter(toIndex(ParamId::InputMute), _inputMute ? 1.0f : 0.0f, notifyGUI);
        effect.applyParameter(toIndex(ParamId::InputMono2All), _inputMono2All ? 1.0f : 0.0f, notifyGUI);
        if (notifyGUI)
            effect.pushSettingsToGUI();
    }

    // A name that would leave the content folder loads nothing: the model is cleared.
    ModelStore& model = effect.loadedModelStore();
    std::string path;
    bool loaded = false;
    if (contentFilePath(_strings[0], path)) {
        path = CPFileInfo().toNative(path);
        loaded = model.load(path.c_str());
    } else {
        model.clear();
    }
    if (notifyGUI)
        effect.pushStringParamsToGUI();
    return loaded;
}

bool SettingsStore::saveKindFile(const char* path, PresetKind kind, ReverbEffect& effect) {
    return writeFileAtomically(path != nullptr ? path : "",
                               [&](CPBinaryOutputStream& out) { return writeKind(out, kind, effect); });
}

bool SettingsStore::loadKindFile(const char* path, PresetKind kind, ReverbEffect& effect) {
    try {
        CPFileBinaryInputStream in(path != nullptr ? path : "");
        return readParameterRecords(in, kind, effect, true);
    } catch (...) {
        return false;
    }
}

bool SettingsStore::savePresetFile(const char* path, ReverbEffect& effect) {
    return saveKindFile(path, PresetKind::Full, effect);
}

bool SettingsStore::loadPresetFile(const char* path, ReverbEffect& effect, bool withGlobals) {
    try {
        CPFileBinaryInputStream in(path != nullptr ? path : "");
        return readChunk(in, effect, withGlobals, true);
    } catch (...) {
        return false;
    }
}

bool SettingsStore::saveEQPresetFile(const char* path, ReverbEffect& effect) {
    return saveKindFile(path, PresetKind::EQ, effect);
}

bool SettingsStore::loadEQPresetFile(const char* path, ReverbEffect& effect) {
    return loadKindFile(path, PresetKind::EQ, effect);
}

bool SettingsStore::saveTailPresetFile(const char* path, ReverbEffect& effect) {
    return saveKindFile(path, PresetKind::RenderTail, effect);
}

bool SettingsStore::loadTailPresetFile(const char* path, ReverbEffect& effect) {
    return loadKindFile(path, PresetKind::RenderTail, effect);
}
