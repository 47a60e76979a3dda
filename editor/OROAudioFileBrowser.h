#pragma once

#include "CPSignal.h"
#include "OROBrowserPanel.h"
#include "OROFileEvent.h"
#include "OROFolderEvent.h"
#include "ZCtrlGroup.h"

#include <string>

// A panel listing the audio files of the whole file system for the impulse-response import.
// fileChosen carries an OROFileEvent* (an audio file clicked, with the click's buttons),
// folderChanged an OROFolderEvent* (the folder the user opened in the list).
class OROAudioFileBrowser : public ZCtrlGroup {
public:
    explicit OROAudioFileBrowser(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The folder and the saved width; no connections.
    OROAudioFileBrowser(const OROAudioFileBrowser& other);
    OROAudioFileBrowser& operator=(const OROAudioFileBrowser&) = delete;
    ~OROAudioFileBrowser() override;
    ZGUI_CLASS(OROAudioFileBrowser, ZCtrlGroup)

    // Puts the audio-file rule into the list and connects it and the maximize button.
    void finishLoad() override;
    bool shouldWrite() override { return true; }
    // Fits the list's column to the panel.
    void sizeChanged() override;
    ZCtrlBase* clone() const override { return new OROAudioFileBrowser(*this); }

    // Stores the folder and lists it.
    void setFolder(const std::string& folder);
    const std::string& folder() const { return _folder; }
    int savedWidth() const { return _savedWidth; }

    CPSignal fileChosen;
    CPSignal folderChanged;

private:
    static void onFileSelected(void* context, void* argument);
    static void onFolderOpened(void* context, void* argument);
    static void onMaximize(void* context, void* argument);

    std::string _folder;
    int _savedWidth = 0;
    OROBrowserPanel _panel;
};
