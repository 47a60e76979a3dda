// The factory content: the rooms shipped as models, and the writer of the content folder.
#pragma once

#include "RoomSynthesis.h"

#include <string>
#include <vector>

struct FactoryRoom {
    const char* path; // below the content folder
    RoomFigures figures;
    double crossoverMs; // the ER/tail crossover that goes with the room (30 to 120 ms)
};

const std::vector<FactoryRoom>& factoryRooms();

// Writes one room as a scrambled, flagged factory model with its analysis records. False (with
// a message in error) when it cannot be analysed or written.
bool writeFactoryModel(const std::string& path, const FactoryRoom& room, std::string& error);

// Writes every factory model and the empty folders under contentFolder, and links
// "bin/libsndfile.qkf" to sndfileLibrary when that is not empty.
bool writeFactoryContent(const std::string& contentFolder, const std::string& sndfileLibrary,
                         std::string& error);
