// The factory presets: a few Full presets (the default "Large Studio" among them), one EQ and
// one tail preset, written with the preset stream writer into the content folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct FactoryPreset {
    const char* path;     // below the content folder
    const char* name;     // the program name it carries (Full presets)
    const char* model;    // ModFileName (Full presets)
    const char* roomType; // RoomTypeString, RoomSizeString, ApplicationString
    const char* roomSize;
    const char* application;
    // Host parameters that differ from a new effect's values: {id, normalised value}.
    std::vector<std::pair<int, float>> changes;
};

const std::vector<FactoryPreset>& factoryFullPresets();
const FactoryPreset& factoryEQPreset();
const FactoryPreset& factoryTailPreset();

// Writes every factory preset under contentFolder; false with a message in error.
bool writeFactoryPresets(const std::string& contentFolder, std::string& error);
