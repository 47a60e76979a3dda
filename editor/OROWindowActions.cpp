// The browsers' actions: loading presets, choosing models and import files, saving the state in
// a save dialog, deleting after a question, remembering the audio folder and saving the imported
// response as a user model.
#include "OROWindow.h"

#include "AudioImport.h"
#include "CPDialogs.h"
#include "CPFileInfo.h"
#include "CPStdioFile.h"
#include "CPUtilities.h"
#include "CPValue.h"
#include "CPWidget.h"
#include "OROBrowserPanel.h"
#include "OROFileEvent.h"
#include "OROFolderEvent.h"
#include "OROPresetBrowser.h"
#include "PluginEnvironment.h"
#include "ProductRegistry.h"
#include "ReverbEffect.h"
#include "ZCtrlFileList.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The buttons of a question.
constexpr int kYesNo = kButtonYes | kButtonNo;

// A folder path in generic form ending in exactly one '/'.
std::string withSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// path in generic form, resolved (links followed, "." and ".." taken out) or only normalised;
// false when it cannot be resolved.
bool normalPath(const std::string& path, bool resolve, std::string& out) {
    std::error_code error;
    const fs::path p = resolve ? fs::weakly_canonical(fs::path(path), error) : fs::path(path).lexically_normal();
    out = p.generic_string();
    return !error && !out.empty();
}

// The part of path below folder when path lies strictly inside it, compared case-sensitively at
// a component boundary ("Content2/x" is not inside "Content"), both paths resolved first or only
// normalised.
bool pathBelow(const std::string& folder, const std::string& path, bool resolve, std::string& relative) {
    relative.clear();
    std::string f, p;
    if (folder.empty() || path.empty() || !normalPath(folder, resolve, f) || !normalPath(path, resolve, p))
        return false;
    const std::string prefix = withSeparator(f);
    if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0)
        return false;
    relative = p.substr(prefix.size());
    return true;
}

// folder is root or lies below it, both resolved.
bool folderWithin(const std::string& root, const std::string& folder) {
    std::string r, f;
    if (!normalPath(root, true, r) || !normalPath(folder, true, f))
        return false;
    const std::string prefix = withSeparator(r);
    return withSeparator(f).compare(0, prefix.size(), prefix) == 0;
}

// One save dialog of the browsers: its title, the start of its type description and the
// extension used when the browser names none.
struct SaveKind {
    const char* title;
    const char* descriptionPrefix;
    const char* defaultExtension;
};

constexpr SaveKind kSavePreset = {"Save Preset", "Preset files (*.", "fxp"};
constexpr SaveKind kSaveEQPreset = {"Save EQ Preset", "EQ Preset files (*.", "eq"};
constexpr SaveKind kSaveModelPreset = {"Save Render Tail", "Model Preset files (*.", "hdir"};
constexpr SaveKind kSaveRenderTailPreset = {"Save Render Tail", "RT Preset files (*.", "rt"};

// The extension of the browser that emitted event, else the kind's own.
std::string browserExtension(const OROFileEvent& event, const SaveKind& kind) {
    if (event.browser != nullptr && event.browser->isKindOf("OROPresetBrowser")) {
        const std::string& ext = static_cast<const OROPresetBrowser*>(event.browser)->extension();
        if (!ext.empty())
            return ext;
    }
    return kind.defaultExtension;
}

// Asks for the file to write: the save dialog starting at start, then ".ext" appended unless the
// chosen name has that extension (in any case); appended says whether it was. False when the
// dialog was cancelled.
bool askSavePath(const char* title, const std::string& start, const std::string& description,
                 const std::string& ext, std::string& path, bool& appended) {
    path = start;
    appended = false;
    const std::vector<CPFileType> types = {{description, ext}};
    if (saveFileDialog(title, path, types, nullptr) != 0)
        return false;
    if (cpAsciiLowered(CPFileInfo(path).extension()) == cpAsciiLowered(ext))
        return true;
    path += "." + ext;
    appended = true;
    return true;
}

// The dialog asked about replacing the name it returned; when the appended extension names
// another existing entry, the question is asked here for the file that will be written. True
// to write.
bool mayReplace(const char* title, const std::string& path, bool appended) {
    std::error_code error;
    if (!appended || !fs::exists(fs::symlink_status(fs::path(path), error)))
        return true;
    const std::string text = CPFileInfo(path).name() + " already exists.\nDo you want to replace it?";
    return messageBox(title, text, kYesNo | kIconWarning) == kResultYes;
}

void reportLoadFailure(const char* what, const std::string& path) {
    messageBox(std::string(productName) + ": " + what, path + " could not be loaded.", kButtonOK);
}

void reportWriteFailure(const char* title, const std::string& path) {
    messageBox(title, path + " could not be written.", kButtonOK);
}

// The folder the browser lists at most (its list's root), else the content folder.
std::string listedRoot(const OROFileEvent& event) {
    if (event.browser != nullptr) {
        if (ZCtrlFileList* list = OROBrowserPanel::fileListIn(event.browser)) {
            if (!list->rootPath().empty())
                return list->rootPath();
        }
    }
    return contentFolder();
}

// Asks and deletes file, which must lie inside root. A folder goes with everything in it (links
// inside are removed as links); a link, even to a folder, is removed as a link.
void deleteWithin(const CPFileInfo& file, const char* title, const std::string& root) {
    std::string entry = file.nativePath();
    while (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    const fs::path entryPath(entry);
    const std::string name = entryPath.filename().generic_string();
    if (name.empty() || name == "." || name == "..")
        return;
    // The entry's own folder must be the root or below it; the entry itself is not resolved, so
    // that a link is judged (and removed) as the link it is.
    if (!folderWithin(root, entryPath.parent_path().string()))
        return;

    std::error_code error;
    const fs::file_status status = fs::symlink_status(entryPath, error);
    if (error || !fs::exists(status))
        return;
    if (fs::is_directory(status)) {
        const CPFolderInfo folder(entry);
        const std::string folderName = folder.getName();
        if (folderName.empty())
            return;
        const std::string text =
            "Do you really want to remove the folder\n" + folderName + " and all presets inside this folder?";
        if (messageBox(title, text, kYesNo) != kResultYes)
            return;
        if (!folder.remove())
            messageBox(title, folderName + " could not be removed completely.", kButtonOK);
        return;
    }
    const std::string text = "Do you really want to remove the preset\n" + CPFileInfo(entry).baseName() + "?";
    if (messageBox(title, text, kYesNo) != kResultYes)
        return;
    if (!CPStdioFile(entry).remove())
        messageBox(title, CPFileInfo(entry).name() + " could not be removed.", kButtonOK);
}

// Sets the file list inside browserName (in pageName) to its current folder again.
void rescanList(OROWindow& window, const char* pageName, const char* browserName) {
    ZCtrlBase* page = window.findPage(pageName);
    ZCtrlBase* browser = page != nullptr ? page->findChild(browserName, "OROPresetBrowser") : nullptr;
    if (browser == nullptr)
        return;
    if (ZCtrlFileList* list = OROBrowserPanel::fileListIn(browser)) {
        const std::string folder = list->currentFolder();
        list->setFolder(folder);
    }
}

using ParameterLoader = bool (SettingsStore::*)(const char* path, PresetTarget& target);

// Loads the regular file of event with loader; a failed load says so.
bool loadParameters(ReverbEffect& effect, const OROFileEvent& event, ParameterLoader loader, const char* what) {
    const std::string path = event.file.nativePath();
    if (event.file.isReadableRegularFile() && (effect.getSettingsStore().*loader)(path.c_str(), effect))
        return true;
    reportLoadFailure(what, path);
    return false;
}

using SaveWriter = bool (SettingsStore::*)(const char* path, PresetTarget& target);

// Runs the save dialog of kind for the list of event and writes the file with writer; a failed
// write says so. With nameProgram the program is named after the file before writing (the file
// carries the name) and keeps its former name when the write fails.
void saveState(ReverbEffect& effect, const OROFileEvent& event, const SaveKind& kind, SaveWriter writer,
               bool nameProgram) {
    const std::string ext = browserExtension(event, kind);
    std::string path;
    bool appended = false;
    if (!askSavePath(kind.title, event.file.nativeFolder(), kind.descriptionPrefix + ext + ")", ext, path,
                     appended) ||
        !mayReplace(kind.title, path, appended))
        return;
    char previous[kPresetProgramNameBuffer] = {};
    if (nameProgram) {
        effect.getProgramName(previous);
        std::string name = CPFileInfo(path).baseName();
        effect.setProgramName(name.data());
    }
    if ((effect.getSettingsStore().*writer)(path.c_str(), effect))
        return;
    if (nameProgram)
        effect.setProgramName(previous);
    reportWriteFailure(kind.title, path);
}

} // namespace

void OROWindow::onPresetChosen(const OROFileEvent& event) {
    const std::string path = event.file.nativePath();
    ChunkReadResult result;
    if (event.file.isReadableRegularFile())
        result = _effect->getSettingsStore().loadPresetFile(path.c_str(), *_effect, false);
    if (!result.accepted) {
        reportLoadFailure("Load Preset", path);
        return;
    }
    _effect->finishChunkRead(result);
    std::string name = event.file.baseName();
    _effect->setProgramName(name.data());
    _effect->updateDisplay();
}

void OROWindow::onEQPresetChosen(const OROFileEvent& event) {
    if (loadParameters(*_effect, event, &SettingsStore::loadEQPresetFile, "Load EQ Preset"))
        _effect->updateDisplay();
}

void OROWindow::onRenderTailPresetChosen(const OROFileEvent& event) {
    const bool loaded = loadParameters(*_effect, event, &SettingsStore::loadTailPresetFile, "Load Tail Preset");
    updateModelIRViews();
    if (loaded)
        _effect->updateDisplay();
}

void OROWindow::onModelChosen(const OROFileEvent& event) {
    // The model lists lie below the content folder; a path elsewhere is not a model name.
    const std::string fullPath = event.file.path();
    std::string relative;
    if (!pathBelow(contentFolder(), fullPath, false, relative)) {
        messageBox(std::string(productName) + ": Load Model",
                   fullPath + " is not inside the content folder " + contentFolder(), kButtonOK);
        return;
    }
    _effect->setParameterFromText(toIndex(ParamId::ModFileName), relative.c_str());

    int state = 0;
    getMouseAndModifierState(state);
    if ((state & kControl) == 0)
        return;
    // ER/Tail-Cross follows the model only when it loaded completely (the effect's store keeps
    // what a damaged file held before its damage).
    ModelStore probe;
    if (!probe.loadContentModel(relative))
        return;
    const float crossover = _effect->loadedModelStore().header().crossover;
    if (!std::isfinite(crossover))
        return;
    _effect->setParameterAutomated(toIndex(ParamId::ERTailCross), std::clamp(crossover, 0.0f, 1.0f));
}

void OROWindow::savePreset(const OROFileEvent& event) {
    saveState(*_effect, event, kSavePreset, &SettingsStore::savePresetFile, true);
}

void OROWindow::saveEQPreset(const OROFileEvent& event) {
    saveState(*_effect, event, kSaveEQPreset, &SettingsStore::saveEQPresetFile, false);
}

void OROWindow::saveModelPreset(const OROFileEvent& event) {
    saveState(*_effect, event, kSaveModelPreset, &SettingsStore::saveTailPresetFile, false);
}

void OROWindow::saveRenderTailPreset(const OROFileEvent& event) {
    saveState(*_effect, event, kSaveRenderTailPreset, &SettingsStore::saveTailPresetFile, false);
}

void OROWindow::deletePreset(const OROFileEvent& event) {
    deleteWithin(event.file, "Delete preset", listedRoot(event));
}

void OROWindow::deleteEQPreset(const OROFileEvent& event) {
    deleteWithin(event.file, "Delete EQ preset", listedRoot(event));
}

void OROWindow::deleteModelPreset(const OROFileEvent& event) {
    deleteWithin(event.file, "Delete ER preset", listedRoot(event));
}

void OROWindow::deleteRenderTailPreset(const OROFileEvent& event) {
    deleteWithin(event.file, "Delete tail preset", listedRoot(event));
}

void OROWindow::confirmDelete(const CPFileInfo& file, const char* title) {
    deleteWithin(file, title, contentFolder());
}

void OROWindow::onImportFileChosen(const OROFileEvent& event) {
    const std::string path = event.file.nativePath();
    // Only regular files are opened: a pipe or a device named x.wav would hold the GUI thread.
    if (!event.file.isReadableRegularFile()) {
        messageBox(importMessageTitle(), path + importResultMessage(kImportCannotOpen), kButtonOK);
        return;
    }
    const ParamId id = (event.buttons & kControl) != 0 ? ParamId::ImportIRWaveFile2 : ParamId::ImportIRWaveFile1;
    _effect->setParameterFromText(toIndex(id), path.c_str());
}

void OROWindow::onAudioFolderChanged(const OROFolderEvent& event) {
    // No folder is no change: the remembered folder stays.
    if (event.folder.empty())
        return;
    writeRegistryValue(getPluginEnvironment().registryKeyPath, "Settings", "AudioDir", CPValue(event.folder));
}

void OROWindow::saveModel() {
    static constexpr char kTitle[] = "Save Model";
    if (_effect->importedModelStore().channelCount() == 0)
        return;
    const std::string content = contentFolder();
    std::string path;
    bool appended = false;
    if (!askSavePath(kTitle, content + kUserModelFolder, "Model Files (*.irm)", kUserModelExtension, path, appended))
        return;
    // Resolved paths: a link inside the content folder cannot take the model elsewhere.
    std::string relative;
    if (!pathBelow(content, CPFileInfo(path).path(), true, relative)) {
        messageBox(kTitle,
                   std::string("Please save to the user folder in the ") + productName + "\ncontent folder " + content,
                   0);
        return;
    }
    if (!mayReplace(kTitle, path, appended))
        return;
    if (_effect->saveImportAsModel(path.c_str()))
        _effect->setParameterFromText(toIndex(ParamId::ModFileName), relative.c_str());
    else
        reportWriteFailure(kTitle, path);
    rescanList(*this, "~PageEditEarly", "~ERPresetList");
    rescanList(*this, "~PageEditTail", "~IRTailPresetList");
}
