// Message boxes and the save-file dialog.
#pragma once

#include <string>
#include <vector>

class CPWidget;

// One entry of a save dialog's type list.
struct CPFileType {
    std::string description; // the text shown: a name followed by the pattern in parentheses
    std::string extension;   // without the dot
};

enum CPMessageBoxFlags {
    kButtonOK = 1,
    kButtonCancel = 2,
    kButtonYes = 4,
    kButtonNo = 8,
    kIconWarning = 0x100,
    kIconQuestion = 0x200,
    kIconError = 0x400,
};

enum CPMessageBoxResult {
    kResultOK = 0,
    kResultCancel = 1,
    kResultYes = 2,
    kResultNo = 3,
};

// Buttons from the low four bits: 1 OK; 2 or 3 OK and Cancel; 4, 8 or 12 Yes and No; 14 Yes, No
// and Cancel; anything else OK. Without a display or a helper program the text goes to the
// debug trace and the safe answer comes back (OK for an OK box, else No or Cancel).
int messageBox(const std::string& title, const std::string& text, int flags);

// Asks for a file to save to, starting in path's folder with path's name. Chosen: a name
// without extension gets the selected type's extension, path receives it, returns 0.
// Cancelled (or no display): returns 1 and path stays.
int saveFileDialog(const std::string& title, std::string& path, const std::vector<CPFileType>& types,
                   CPWidget* owner = nullptr);

// The button set that messageBox shows for a flag word.
enum CPMessageBoxButtons { kButtonsOK, kButtonsOKCancel, kButtonsYesNo, kButtonsYesNoCancel };
CPMessageBoxButtons messageBoxButtons(int flags);
