/*
 * Turns clicks in a panel's file list and buttons into fileChosen, saveRequested and
 * deleteRequested signals. The attributes must be read before finishLoad, which uses them to
 * connect the handlers through _panel, hide unused buttons and choose the first folder. A
 * non-empty _hdirPath makes it a model browser, whose two folders are both shown through
 * listModelFolder. The browser writes and deletes no files itself: listeners do that during the
 * emission, and the list is then set to its folder again.
 */
#include "OROPresetBrowser.h"

#include "ProductRegistry.h"
#include "XMLWriter.h"
#include "ZCtrlButton.h"
#include "ZCtrlButtonGroup.h"
#include "ZCtrlFileList.h"
#include "ZLayoutAttributes.h"

OROPresetBrowser::OROPresetBrowser(ZCtrlBase* parent, const char* name) : ZCtrlGroup(parent, name) {}

// Only the settings are taken over. _panel is default-constructed, so the connections of other are
// not shared.
OROPresetBrowser::OROPresetBrowser(const OROPresetBrowser& other)
    : ZCtrlGroup(other), _rootPath(other._rootPath), _extension(other._extension), _hdirPath(other._hdirPath),
      _userPath(other._userPath), _showSaveButton(other._showSaveButton), _showFolders(other._showFolders),
      _savedWidth(other._savedWidth) {}

OROPresetBrowser::~OROPresetBrowser() = default;

void OROPresetBrowser::readAttributes(XML::Element& element) {
    ZCtrlGroup::readAttributes(element);
    _rootPath = ZLayoutAttributes::readText(element, "RootPath", _rootPath);
    _hdirPath = ZLayoutAttributes::readText(element, "HDirPath", _hdirPath);
    _userPath = ZLayoutAttributes::readText(element, "UserPath", _userPath);
    _extension = ZLayoutAttributes::readText(element, "Extension", _extension);
    _showSaveButton = ZLayoutAttributes::readBool(element, "ShowSaveButton", _showSaveButton);
    _showFolders = ZLayoutAttributes::readBool(element, "ShowFolders", _showFolders);
}

// These six names are the ones readAttributes looks for; a setting added to one side needs the
// other, or it is lost between writing and reading a layout.
void OROPresetBrowser::writeAttributes(XML::Writer& writer) {
    ZCtrlGroup::writeAttributes(writer);
    writer.writeAttribute("RootPath", _rootPath);
    writer.writeAttribute("HDirPath", _hdirPath);
    writer.writeAttribute("UserPath", _userPath);
    writer.writeAttribute("Extension", _extension);
    writer.writeAttribute("ShowSaveButton", _showSaveButton);
    writer.writeAttribute("ShowFolders", _showFolders);
}

void OROPresetBrowser::finishLoad() {
    ZCtrlBase::finishLoad();
    // A second load connects afresh.
    _panel.disconnectAll();
    if (ZCtrlFileList* list = OROBrowserPanel::fileListIn(this)) {
        _panel.connect(list, list->fileSelected, this, &onFileSelected);
        // _extension holds neither star nor dot: "irm" becomes "*.irm".
        list->setFileRule(new CPFindFileRule("*." + _extension));
        if (!_showFolders)
            list->setFolderRule(nullptr);
        if (!_rootPath.empty()) {
            // Nothing is put between the two parts, so contentFolder() has to end with a
            // separator. The root "Models" then gives the content folder followed by "Models/".
            const std::string folder = contentFolder() + _rootPath + "/";
            list->setRootPath(folder);
            list->setFolder(folder);
        }
    }
    if (ZCtrlBase* button = findButton("~MaximizeButton"))
        _panel.connect(button, static_cast<ZCtrlButton*>(button)->clicked(), this, &onMaximize);
    ZCtrlBase* save = findButton("~SaveButton");
    ZCtrlBase* remove = findButton("~DeleteButton");
    if (_showSaveButton) {
        if (save)
            _panel.connect(save, static_cast<ZCtrlButton*>(save)->clicked(), this, &onSave);
        if (remove)
            _panel.connect(remove, static_cast<ZCtrlButton*>(remove)->clicked(), this, &onDelete);
    } else {
        // Without ShowSaveButton both buttons are hidden and also stay unconnected.
        for (ZCtrlBase* b : {save, remove})
            if (b)
                b->hide();
    }
    // path is a reference to the member, which is enough because the table lives only inside this
    // call. A folder button whose path is empty has nothing to list and is hidden.
    const struct {
        const char* name;
        const std::string& path;
        CPSignalCallback callback;
    } folderButtons[] = {{"~HDIRButton", _hdirPath, &onHDirButton}, {"~UserButton", _userPath, &onUserButton}};
    for (const auto& f : folderButtons) {
        ZCtrlBase* button = findButton(f.name);
        if (!button)
            continue;
        if (f.path.empty())
            button->hide();
        else
            _panel.connect(button, static_cast<ZCtrlButton*>(button)->clicked(), this, f.callback);
    }
    // A model browser starts without save and delete; the user folder brings delete back.
    if (_showSaveButton) {
        // In a model browser the save button stays hidden from here on, since listModelFolder
        // changes the visibility of the delete button alone.
        for (ZCtrlBase* b : {save, remove}) {
            if (!b)
                continue;
            if (_hdirPath.empty())
                b->show();
            else
                b->hide();
        }
    }
    // A model browser without a root of its own opens on the factory models, with its Factory
    // button lit, rather than as an empty list with neither button on.
    if (_rootPath.empty() && !_hdirPath.empty())
        showHDirFolder();
    // The list's column fits the panel from the start, not only after the first resize.
    OROBrowserPanel::fitList(this);
}

void OROPresetBrowser::sizeChanged() {
    OROBrowserPanel::fitList(this);
}

// For callers other than the button: it sets the group to the factory button's value 0 and then
// lists. A click goes straight to listHDirFolder. A layout without a button group still gets its
// list.
void OROPresetBrowser::showHDirFolder() {
    if (auto* group = dynamic_cast<ZCtrlButtonGroup*>(ZCtrlGroup::firstInSubtree(this, "ZCtrlButtonGroup")))
        group->setValue(0);
    listHDirFolder();
}

void OROPresetBrowser::showUserFolder() {
    // 1 is the user button's value, the counterpart of 0 in showHDirFolder.
    if (auto* group = dynamic_cast<ZCtrlButtonGroup*>(ZCtrlGroup::firstInSubtree(this, "ZCtrlButtonGroup")))
        group->setValue(1);
    listUserFolder();
}

void OROPresetBrowser::listHDirFolder() {
    // Factory models cannot be deleted from here, so the delete button goes away with this folder.
    listModelFolder("*.hdir", _hdirPath, false);
}

void OROPresetBrowser::listUserFolder() {
    listModelFolder("*.irm", _userPath, true);
}

void OROPresetBrowser::listModelFolder(const char* mask, const std::string& relative, bool deletable) {
    ZCtrlFileList* list = OROBrowserPanel::fileListIn(this);
    if (!list)
        return;
    // The mask is set before the folder, so that the folder is listed under the new mask and not
    // the one of the folder shown before.
    list->setFileRule(new CPFindFileRule(mask));
    const std::string folder = contentFolder() + relative + "/";
    // The root moves along with the folder; otherwise the list would keep the root of the other
    // model folder.
    list->setRootPath(folder);
    list->setFolder(folder);
    if (ZCtrlBase* remove = findButton("~DeleteButton"))
        remove->setVisibleAndInvalidate(deletable);
}

void OROPresetBrowser::emitFile(CPSignal& signal, const std::string& path, int buttons) {
    // The event is a local, so a listener that needs the file after the emission must copy it.
    OROFileEvent e;
    e.browser = this;
    e.file = CPFileInfo(path);
    e.buttons = buttons;
    OROBrowserPanel::emitHeld(this, signal, &e);
}

void OROPresetBrowser::onFileSelected(void* context, void* argument) {
    auto* self = static_cast<OROPresetBrowser*>(context);
    const auto* e = static_cast<const ZFileListEvent*>(argument);
    // Only what can be read without blocking (no pipe or device under a preset's name).
    if (!CPFileInfo(e->path).isReadableRegularFile())
        return;
    self->emitFile(self->fileChosen, e->path, e->buttons);
}

// The event carries the list's current folder, not a file; choosing a name is up to the listener.
void OROPresetBrowser::onSave(void* context, void*) {
    auto* self = static_cast<OROPresetBrowser*>(context);
    ZCtrlFileList* list = OROBrowserPanel::fileListIn(self);
    if (!list)
        return;
    // A listener may take the panel apart, so the list gets a reference of its own until the last
    // call on it. self is not used after the emission.
    list->addRef();
    self->emitFile(self->saveRequested, list->currentFolder(), 0);
    // Setting the same folder again makes a newly saved file appear.
    list->setFolder(list->currentFolder());
    list->release();
}

void OROPresetBrowser::onDelete(void* context, void*) {
    auto* self = static_cast<OROPresetBrowser*>(context);
    ZCtrlFileList* list = OROBrowserPanel::fileListIn(self);
    if (!list)
        return;
    // The kind starts as neither file nor folder, so nothing is requested unless selectedPath
    // reports one of the two. A selected folder is passed on just like a file.
    int kind = -1;
    const std::string path = list->selectedPath(kind);
    if (kind != ZFileListRow::kFile && kind != ZFileListRow::kFolder)
        return;
    // The list is held across the emission as in onSave, then set to its folder again so that a
    // deleted entry disappears.
    list->addRef();
    self->emitFile(self->deleteRequested, path, 0);
    list->setFolder(list->currentFolder());
    list->release();
}

void OROPresetBrowser::onMaximize(void* context, void* argument) {
    auto* self = static_cast<OROPresetBrowser*>(context);
    // The argument is the address of a control pointer, hence the dereference before the cast. An
    // emitter that is no button is ignored.
    if (auto* button = dynamic_cast<ZCtrlButton*>(*static_cast<ZCtrlBase**>(argument)))
        OROBrowserPanel::toggleMaximized(self, button->value(), self->_savedWidth);
}

void OROPresetBrowser::onHDirButton(void* context, void*) {
    static_cast<OROPresetBrowser*>(context)->listHDirFolder();
}

void OROPresetBrowser::onUserButton(void* context, void*) {
    static_cast<OROPresetBrowser*>(context)->listUserFolder();
}
