#pragma once

#include <string>

class ZCtrlBase;

// What the audio-file browser's folderChanged carries (a pointer, valid during the emission).
struct OROFolderEvent {
    ZCtrlBase* browser = nullptr;
    std::string folder;
};
