#pragma once

#include "CPSignal.h"
#include "OROBrowserPanel.h"
#include "OROFileEvent.h"
#include "ZCtrlGroup.h"

#include <string>

class ZCtrlFileList;

// A panel listing the files of one kind below the content folder (presets, EQ presets, tail
// presets, or models in a factory and a user folder) with save, delete and maximize buttons.
// Its signals carry an OROFileEvent*: fileChosen (a file clicked in the list, with the click's
// buttons), saveRequested (the folder shown) and deleteRequested (the selected entry).
class OROPresetBrowser : public ZCtrlGroup {
public:
    explicit OROPresetBrowser(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The six attributes and the saved width; no connections.
    OROPresetBrowser(const OROPresetBrowser& other);
    OROPresetBrowser& operator=(const OROPresetBrowser&) = delete;
    ~OROPresetBrowser() override;
    ZGUI_CLASS(OROPresetBrowser, ZCtrlGroup)

    // Sets up the list's rules, root and folder and connects the buttons of the sub-layout.
    void finishLoad() override;
    void readAttributes(XML::Element& element) override;
    void writeAttributes(XML::Writer& writer) override;
    bool shouldWrite() override { return true; }
    // Fits the list's column to the panel.
    void sizeChanged() override;
    ZCtrlBase* clone() const override { return new OROPresetBrowser(*this); }

    // The first button group to 0 (1), then the factory (user) model folder; what the other
    // model browser's folder buttons make this one follow.
    void showHDirFolder();
    void showUserFolder();
    // The "*.hdir" files of HDirPath without the delete button; the "*.irm" files of UserPath
    // with it.
    void listHDirFolder();
    void listUserFolder();

    const std::string& extension() const { return _extension; }
    const std::string& rootPath() const { return _rootPath; }
    const std::string& hdirPath() const { return _hdirPath; }
    const std::string& userPath() const { return _userPath; }
    bool showSaveButton() const { return _showSaveButton; }
    bool showFolders() const { return _showFolders; }
    int savedWidth() const { return _savedWidth; }

    CPSignal fileChosen;
    CPSignal saveRequested;
    CPSignal deleteRequested;

private:
    void listModelFolder(const char* mask, const std::string& relative, bool deletable);
    void emitFile(CPSignal& signal, const std::string& path, int buttons);
    static void onFileSelected(void* context, void* argument);
    static void onSave(void* context, void* argument);
    static void onDelete(void* context, void* argument);
    static void onMaximize(void* context, void* argument);
    static void onHDirButton(void* context, void* argument);
    static void onUserButton(void* context, void* argument);

    std::string _rootPath;
    std::string _extension;
    std::string _hdirPath;
    std::string _userPath;
    bool _showSaveButton = true;
    bool _showFolders = true;
    int _savedWidth = 0;
    OROBrowserPanel _panel;
};
