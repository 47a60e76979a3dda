/*
 * Fills in requests for message boxes and save dialogs, hands them to the installed dialog backend
 * or else the default one, and checks what comes back. The flags choose a button set through one
 * mapping, which also decides the answer of cpSafeMessageBoxAnswer.
 */
#include "CPDialogs.h"

#include "CPDialogHook.h"
#include "CPFileInfo.h"
#include "os/CPOSDialogs.h"

namespace {
CPDialogBackend* installed = nullptr;

CPDialogBackend* backend() {
    return installed ? installed : cposDefaultDialogBackend();
}

// The save name plus the selected type's extension when the name has none.
std::string withTypeExtension(const std::string& path, const std::vector<CPFileType>& types, int typeIndex) {
    if (!CPFileInfo(path).extension().empty())
        return path;
    // A negative index, such as the -1 that saveFileDialog starts with, selects the first type:
    // "report" with "txt" first becomes "report.txt".
    std::size_t index = typeIndex > 0 ? static_cast<std::size_t>(typeIndex) : 0u;
    if (index >= types.size() || types[index].extension.empty())
        return path;
    return path + "." + types[index].extension;
}
} // namespace

// Returns the previous backend so that the caller can put it back; null selects the default again.
// Neither is deleted here.
CPDialogBackend* cpSetDialogBackend(CPDialogBackend* b) {
    CPDialogBackend* previous = installed;
    installed = b;
    return previous;
}

CPMessageBoxButtons messageBoxButtons(int flags) {
    // Only the low four bits count: 0x13 gives 3 and so OK and Cancel.
    switch (flags & 0xF) {
    case 1:
        return kButtonsOK;
    case 2:
    case 3:
        return kButtonsOKCancel;
    case 4:
    case 8:
    case 12:
        return kButtonsYesNo;
    case 14:
        return kButtonsYesNoCancel;
    default:
        return kButtonsOK;
    }
}

int cpSafeMessageBoxAnswer(int flags) {
    // Declines where the buttons allow it, and says OK only when that is the sole choice.
    switch (messageBoxButtons(flags)) {
    case kButtonsOK:
        return kResultOK;
    case kButtonsYesNo:
        return kResultNo;
    default:
        return kResultCancel;
    }
}

int messageBox(const std::string& title, const std::string& text, int flags) {
    CPMessageBoxRequest request;
    request.title = title;
    request.text = text;
    request.flags = flags;
    request.buttons = messageBoxButtons(flags);
    int result = backend()->messageBox(request);
    // A backend result outside the range kResultOK to kResultNo counts as Cancel.
    if (result < kResultOK || result > kResultNo)
        return kResultCancel;
    return result;
}

int saveFileDialog(const std::string& title, std::string& path, const std::vector<CPFileType>& types,
                   CPWidget* owner) {
    CPFileInfo current(path);
    CPSaveFileRequest request;
    request.title = title;
    request.folder = current.nativeFolder();
    request.fileName = current.name().substr(0, 255);
    request.types = types;
    request.owner = owner;
    std::string chosen;
    int typeIndex = -1;
    // On failure or an empty choice the caller's path stays as it was.
    if (!backend()->saveFile(request, chosen, typeIndex) || chosen.empty())
        return 1;
    path = withTypeExtension(chosen, types, typeIndex);
    return 0;
}

std::string cpSaveNameWithTypeExtension(const std::string& path, const std::vector<CPFileType>& types,
                                        int typeIndex) {
    return withTypeExtension(path, types, typeIndex);
}
