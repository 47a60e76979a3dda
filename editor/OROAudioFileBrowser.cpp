#include "OROAudioFileBrowser.h"

#include "OROAudioFileRule.h"
#include "ZCtrlButton.h"
#include "ZCtrlFileList.h"

OROAudioFileBrowser::OROAudioFileBrowser(ZCtrlBase* parent, const char* name) : ZCtrlGroup(parent, name) {}

OROAudioFileBrowser::OROAudioFileBrowser(const OROAudioFileBrowser& other)
    : ZCtrlGroup(other), _folder(other._folder), _savedWidth(other._savedWidth) {}

OROAudioFileBrowser::~OROAudioFileBrowser() = default;

void OROAudioFileBrowser::finishLoad() {
    ZCtrlBase::finishLoad();
    _panel.disconnectAll();
    if (ZCtrlFileList* list = OROBrowserPanel::fileListIn(this)) {
        _panel.connect(list, list->fileSelected, this, &onFileSelected);
        _panel.connect(list, list->folderOpened, this, &onFolderOpened);
        // Folders and root stay as the list has them: every drive and folder can be walked.
        list->setFileRule(new OROAudioFileRule());
    }
    if (ZCtrlBase* button = findButton("~MaximizeButton"))
        _panel.connect(button, static_cast<ZCtrlButton*>(button)->clicked(), this, &onMaximize);
    OROBrowserPanel::fitList(this);
}

void OROAudioFileBrowser::sizeChanged() {
    OROBrowserPanel::fitList(this);
}

void OROAudioFileBrowser::setFolder(const std::string& folder) {
    _folder = folder;
    if (ZCtrlFileList* list = OROBrowserPanel::fileListIn(this))
        list->setFolder(folder);
}

void OROAudioFileBrowser::onFileSelected(void* context, void* argument) {
    auto* self = static_cast<OROAudioFileBrowser*>(context);
    const auto* e = static_cast<const ZFileListEvent*>(argument);
    // Only regular files: opening a pipe or a device named x.wav would block the GUI thread.
    if (!CPFileInfo(e->path).isReadableRegularFile())
        return;
    OROFileEvent out;
    out.browser = self;
    out.file = CPFileInfo(e->path);
    out.buttons = e->buttons;
    OROBrowserPanel::emitHeld(self, self->fileChosen, &out);
}

void OROAudioFileBrowser::onFolderOpened(void* context, void* argument) {
    auto* self = static_cast<OROAudioFileBrowser*>(context);
    const auto* e = static_cast<const ZFileListEvent*>(argument);
    // Opening a file row (a double click on a file) reports an empty path while the list stays
    // in its folder: no folder change, so the remembered folder is kept.
    if (e->path.empty() && e->list && !e->list->currentFolder().empty())
        return;
    OROFolderEvent out;
    out.browser = self;
    out.folder = e->path;
    OROBrowserPanel::emitHeld(self, self->folderChanged, &out);
}

void OROAudioFileBrowser::onMaximize(void* context, void* argument) {
    auto* self = static_cast<OROAudioFileBrowser*>(context);
    if (auto* button = dynamic_cast<ZCtrlButton*>(*static_cast<ZCtrlBase**>(argument)))
        OROBrowserPanel::toggleMaximized(self, button->value(), self->_savedWidth);
}
