#pragma once

#include "CPFileInfo.h"
#include "CPVolumeInfo.h"
#include "ZListModel.h"

#include <string>

class ZCtrlFileList;

// What the file list's selection and folder signals carry (a pointer to one of these). For
// folderOpened, buttons is 0 and name is empty.
struct ZFileListEvent {
    ZCtrlFileList* list = nullptr;
    int buttons = 0;  // the click's button word, 0 for a keyboard or programmatic selection
    std::string name; // the row's text
    std::string path;
};

// A row of the file list: one text cell and an icon. Constructed for a model, it appends itself
// to that model's top-level rows, which own it.
class ZFileListRow : public ZListRow {
public:
    enum Kind { kFile = 0, kFolder = 1, kUpFolder = 2, kVolume = 3 };

    ZFileListRow(ZListModel& model, int kind);
    int kind;
};

class ZFileListFileRow : public ZFileListRow {
public:
    ZFileListFileRow(ZListModel& model, const CPFileInfo& file) : ZFileListRow(model, kFile), file(file) {}
    CPFileInfo file;
};

class ZFileListFolderRow : public ZFileListRow {
public:
    ZFileListFolderRow(ZListModel& model, const CPFolderInfo& folder)
        : ZFileListRow(model, kFolder), folder(folder) {}
    CPFolderInfo folder;
};

class ZFileListVolumeRow : public ZFileListRow {
public:
    ZFileListVolumeRow(ZListModel& model, const CPVolumeInfo& volume)
        : ZFileListRow(model, kVolume), volume(volume) {}
    CPVolumeInfo volume;
};
