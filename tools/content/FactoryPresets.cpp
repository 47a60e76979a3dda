/*
 * Writes each preset as a new effect's parameter values with a short list of changes laid over
 * them. The records are built in memory; a Full preset then gets a tail with its model path, room
 * texts and program name, and the finished body goes to the file in one atomic write. The Full
 * presets come first, then EQ and tail, and the first failure ends the run.
 */
#include "FactoryPresets.h"

#include "CPBinaryOutputStream.h"
#include "ParamTables.h"
#include "PresetStream.h"
#include "ProductRegistry.h"
#include "SettingsStore.h"

namespace {

// The literal model paths repeat those of the room table in FactoryContent.cpp, and nothing here
// checks that they match, so rename both together. An empty change list, as for Large Studio,
// leaves the host parameters at their defaults.
const std::vector<FactoryPreset> kFullPresets = {
    {"Presets/Large Studio.fxp",
     "Large Studio",
     kDefaultModelPath,
     "Studio",
     "Large",
     "Large Recording Studio For All Uses",
     {}},
    {"Presets/Drum Room.fxp",
     "Drum Room",
     "Models/Drum Room.hdir",
     "Room",
     "Medium",
     "Live Drums And Percussion",
     {{toIndex(ParamId::DryWet), 0.35f}}},
    {"Presets/Concert Hall.fxp",
     "Concert Hall",
     "Models/Halls/Concert Hall.hdir",
     "Hall",
     "Large",
     "Orchestra And Choir",
     {{toIndex(ParamId::DryWet), 0.45f}, {toIndex(ParamId::PreDelay), 0.2f}}},
    {"Presets/Church.fxp",
     "Church",
     "Models/Churches/Church.hdir",
     "Church",
     "Large",
     "Organ And Choir",
     {{toIndex(ParamId::DryWet), 0.5f}}},
};

// The texts stay empty because writePreset reads them only for Full presets.
const FactoryPreset kEQPreset = {
    "EQ/Warm.eq",
    "",
    "",
    "",
    "",
    "",
    {{toIndex(ParamId::HSGain), 0.4f}, {toIndex(ParamId::LSGain), 0.6f}, {toIndex(ParamId::EQOnOff), 1.0f}}};

const FactoryPreset kTailPreset = {
    "Tail/Long Tail.rt",
    "",
    "",
    "",
    "",
    "",
    {{toIndex(ParamId::TailDelay), 0.1f}, {toIndex(ParamId::TailMainTime), 0.6f}}};

// The presets carry the settings of a new effect, not those of the machine that builds them: the
// store reads its registry values under a key that nothing writes.
constexpr char kUnusedKeyPath[] = "Software\\Talvo\\Ondevar factory content";

bool writePreset(const std::string& contentFolder, const FactoryPreset& preset, PresetKind kind,
                 std::string& error) {
    // The first entry for an id wins, and an id without one falls back to its default: in Drum
    // Room, DryWet gives 0.35 and every other id gives getParamDefault.
    auto valueOf = [&preset](int id) {
        for (const auto& change : preset.changes)
            if (change.first == id)
                return change.second;
        return getParamDefault(id);
    };
    CPMemBinaryOutputStream body;
    PresetHeader header;
    writePresetRecords(body, kind, valueOf, header);
    if (kind == PresetKind::Full) {
        // The tail goes after the records in the same body, and the strings must be in the store
        // before writeFullTail is called.
        SettingsStore store(kUnusedKeyPath);
        store.setString(toIndex(ParamId::ModFileName), preset.model);
        store.setString(toIndex(ParamId::RoomTypeString), preset.roomType);
        store.setString(toIndex(ParamId::RoomSizeString), preset.roomSize);
        store.setString(toIndex(ParamId::ApplicationString), preset.application);
        store.writeFullTail(body, preset.name);
    }
    const std::string path = contentFolder + "/" + preset.path;
    if (!writeFileAtomically(
            path, [&](CPBinaryOutputStream& out) { return writePresetStream(out, body, header); })) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace

const std::vector<FactoryPreset>& factoryFullPresets() {
    return kFullPresets;
}

const FactoryPreset& factoryEQPreset() {
    return kEQPreset;
}

const FactoryPreset& factoryTailPreset() {
    return kTailPreset;
}

bool writeFactoryPresets(const std::string& contentFolder, std::string& error) {
    for (const FactoryPreset& preset : kFullPresets)
        if (!writePreset(contentFolder, preset, PresetKind::Full, error))
            return false;
    return writePreset(contentFolder, kEQPreset, PresetKind::EQ, error) &&
           writePreset(contentFolder, kTailPreset, PresetKind::RenderTail, error);
}
