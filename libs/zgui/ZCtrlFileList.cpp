/*
 * Fills a list with the contents of a folder, or with the drives for an empty path, and turns
 * clicks and keys on its rows into selection signals or a move to another folder. rebuild replaces
 * the rows; infoOf translates a row into plain values; openRow acts on those values. The central
 * rule is that a row pointer may dangle after a signal or a new listing, since receivers may call
 * setFolder. Methods therefore copy a RowInfo first and hold a reference to the list while signals
 * run.
 */
#include "ZCtrlFileList.h"

#include "CPCursor.h"
#include "CPFileInfo.h"
#include "CPFind.h"
#include "CPVolumeInfo.h"
#include "CPWidget.h"
#include "ZFileListFolder.h"
#include "ZFileListRow.h"
#include "ZGraphicBase.h"
#include "ZGraphicText.h"
#include "ZWindow.h"

namespace {
// The name a volume shows: its root folder ("/" for the root file system).
std::string shownVolumeName(const CPVolumeInfo& volume) {
    return "/" + volume.volume;
}

// The folder a volume row opens: the empty path with the volume as its drive.
std::string volumeFolder(const std::string& volumeName) {
    CPFolderInfo f;
    f.setVolume(volumeName);
    return f.nativePath();
}

// Keeps the list alive while a receiver of one of its signals may let go of it.
class Hold {
public:
    // Tied to a scope, so the reference is dropped on every return path of the methods that use
    // it.
    explicit Hold(ZGUIObject* o) : _o(o) { _o->addRef(); }
    ~Hold() { _o->release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ZGUIObject* _o;
};
} // namespace

ZCtrlFileList::ZCtrlFileList(ZCtrlBase* parent, const char* name)
    : ZCtrlList(parent, name), _folderRule(new CPFindFolderRule("*")), _fileRule(new CPFindFileRule("*")) {}

ZCtrlFileList::ZCtrlFileList(const ZCtrlFileList& other)
    : ZCtrlList(other),
      _folderRule(other._folderRule ? new CPFindFolderRule(other._folderRule->mask()) : nullptr),
      _fileRule(other._fileRule ? new CPFindFileRule(other._fileRule->mask()) : nullptr) {}

ZCtrlFileList::~ZCtrlFileList() {
    releaseTemplates();
}

void ZCtrlFileList::releaseTemplates() {
    zguiAssignReference(_folderTemplate, static_cast<ZGraphicBase*>(nullptr));
    zguiAssignReference(_upFolderTemplate, static_cast<ZGraphicBase*>(nullptr));
    zguiAssignReference(_fileTemplate, static_cast<ZGraphicBase*>(nullptr));
    zguiAssignReference(_volumeTemplate, static_cast<ZGraphicBase*>(nullptr));
}

void ZCtrlFileList::finishLoad() {
    ZCtrlList::finishLoad();
    // Looked up after the base class has finished loading. A name the layout lacks gives null, and
    // rows of that kind then have no fallback icon.
    zguiAssignReference(_folderTemplate, _graphics.findChildByName("TFolder"));
    zguiAssignReference(_upFolderTemplate, _graphics.findChildByName("TUpFolder"));
    zguiAssignReference(_fileTemplate, _graphics.findChildByName("TFile"));
    zguiAssignReference(_volumeTemplate, _graphics.findChildByName("TVolume"));
}

// ---- Listing

void ZCtrlFileList::setFolder(const std::string& path) {
    // During rebuild _folder still names the previous folder, so an override of the add...Row
    // methods that asks currentFolder() gets the old one. rebuild itself works from its path
    // argument.
    rebuild(path);
    _folder = path;
    clearSelection();
    scrollToRow(0, false);
}

void ZCtrlFileList::setRootPath(const std::string& root) {
    if (root == _rootPath)
        return;
    // Listed again only when the new root adds or drops the up-folder row.
    const bool relist = !_folder.empty() && ZFileListFolder::isBelowRoot(_folder, _rootPath) !=
                                                ZFileListFolder::isBelowRoot(_folder, root);
    _rootPath = root;
    // Passes a copy, so the argument does not refer to the member that setFolder assigns.
    if (relist)
        setFolder(std::string(_folder));
}

void ZCtrlFileList::rebuild(const std::string& path) {
    setMouseCursor(kCursorWait);
    if (_model->columns.empty())
        addColumn();
    // Both pointers refer into the rows about to be removed and must not outlive them.
    _selectedRow = nullptr;
    _selectedItem = nullptr;
    _model->removeAllRows();
    // mouseDoubleClick compares this count to learn whether a signal led to a new listing.
    ++_listing;
    if (path.empty()) {
        const int drives = CPVolumeInfo::logicalDriveCount();
        for (int i = 0; i < drives; ++i) {
            CPVolumeInfo volume;
            if (CPVolumeInfo::getDrive(i, volume) && volume.valid)
                addVolumeRow(volume);
        }
    } else {
        const std::string folder = CPFolderInfo(path).nativePath();
        // The up-folder row belongs to this branch, so without a folder rule the list shows no
        // ".." either.
        if (_folderRule) {
            if (ZFileListFolder::isBelowRoot(path, _rootPath))
                addUpFolderRow();
            CPFindList found;
            ZFileListFolder::read(folder, *_folderRule, found);
            for (const CPFileInfo* entry : found.entries()) {
                // The entry's name is applied to the listed folder, so the row keeps a path that
                // does not depend on the current directory.
                CPFolderInfo sub(folder);
                sub.moveRelative(entry->getName());
                addFolderRow(sub);
            }
        }
        if (_fileRule) {
            CPFindList found;
            ZFileListFolder::read(folder, *_fileRule, found);
            // Name and folder are joined without a separator, so this relies on nativePath ending
            // in one.
            for (const CPFileInfo* entry : found.entries())
                addFileRow(CPFileInfo(folder + entry->getName()));
        }
    }
    // Invalidated before and after the content size changes, to cover the old extent as well as
    // the new one.
    invalidateAll();
    updateContentSize();
    invalidateAll();
    setMouseCursor(kCursorArrow);
}

ZGraphicBase* ZCtrlFileList::iconFor(const char* prefix, const std::string& extension,
                                     ZGraphicBase* fallback) {
    if (!extension.empty())
        if (ZGraphicBase* g = _graphics.findChildByName(prefix + extension))
            return g;
    return fallback;
}

void ZCtrlFileList::addTextAndIcon(ZListRow* row, const std::string& text, ZGraphicBase* icon) {
    row->addText(text, itemTemplate());
    row->setIcon(icon);
}

void ZCtrlFileList::addVolumeRow(const CPVolumeInfo& volume) {
    const std::string name = shownVolumeName(volume);
    // A volume "data" labelled "Disk" shows as "/data (Disk)"; labelled "/data" it shows as just
    // "/data".
    const std::string text = name == volume.label ? volume.label : name + " (" + volume.label + ")";
    addTextAndIcon(new ZFileListVolumeRow(*_model, volume), text, _volumeTemplate);
}

void ZCtrlFileList::addUpFolderRow() {
    addTextAndIcon(new ZFileListRow(*_model, ZFileListRow::kUpFolder), "..", _upFolderTemplate);
}

void ZCtrlFileList::addFolderRow(const CPFolderInfo& folder) {
    const std::string base = folder.baseName();
    if (base.empty() || base == "." || base == "..")
        return;
    // The text is more than display: infoOf reads it back and moves into the folder of that name,
    // so an override that decorates it would change which folder opens.
    addTextAndIcon(new ZFileListFolderRow(*_model, folder), folder.getName(),
                   iconFor("TFolder", folder.extension(), _folderTemplate));
}

void ZCtrlFileList::addFileRow(const CPFileInfo& file) {
    const std::string base = file.baseName();
    if (base.empty())
        return;
    addTextAndIcon(new ZFileListFileRow(*_model, file), base,
                   iconFor("TFile", file.extension(), _fileTemplate));
}

// ---- Rows

ZCtrlFileList::RowInfo ZCtrlFileList::infoOf(ZListRow* row) const {
    RowInfo info;
    if (!row)
        return info;
    info.index = _model->indexOfRow(row);
    info.name = row->firstText();
    const auto* fileRow = dynamic_cast<const ZFileListRow*>(row);
    if (!fileRow)
        return info;
    info.kind = fileRow->kind;
    switch (fileRow->kind) {
    case ZFileListRow::kFile:
        if (const auto* r = dynamic_cast<const ZFileListFileRow*>(row))
            info.path = r->file.nativePath();
        break;
    case ZFileListRow::kFolder:
        if (const auto* r = dynamic_cast<const ZFileListFolderRow*>(row)) {
            info.path = r->folder.nativePath();
            CPFolderInfo into(_folder);
            into.moveRelative(info.name);
            info.target = into.nativePath();
        }
        break;
    case ZFileListRow::kUpFolder:
        info.path = ZFileListFolder::parentFolder(_folder);
        info.target = info.path;
        break;
    case ZFileListRow::kVolume:
        if (const auto* r = dynamic_cast<const ZFileListVolumeRow*>(row)) {
            // Here the two differ: the selection signal reports the volume's name, while opening
            // the row needs a folder path.
            info.path = r->volume.volume;
            info.target = volumeFolder(r->volume.volume);
        }
        break;
    default:
        info.kind = -1;
        break;
    }
    return info;
}

std::string ZCtrlFileList::selectedPath(int& kind) const {
    if (!_selectedRow) {
        kind = -1;
        return std::string();
    }
    const RowInfo info = infoOf(_selectedRow);
    kind = info.kind;
    return info.path;
}

void ZCtrlFileList::rowSelected(ZListRow* row, int buttons) {
    Hold hold(this);
    // Copied before the base class runs, since its signals may delete the row; after that call the
    // row pointer is not used again.
    const RowInfo info = infoOf(row);
    ZCtrlList::rowSelected(row, buttons);
    CPSignal* signal = nullptr;
    switch (info.kind) {
    case ZFileListRow::kFile:
        signal = &fileSelected;
        break;
    case ZFileListRow::kFolder:
        signal = &folderSelected;
        break;
    case ZFileListRow::kUpFolder:
        signal = &upFolderSelected;
        break;
    case ZFileListRow::kVolume:
        signal = &volumeSelected;
        break;
    default:
        // A row of unknown kind has still been selected by the base class; it just has no signal
        // here.
        return;
    }
    ZFileListEvent event;
    event.list = this;
    event.buttons = buttons;
    event.name = info.name;
    event.path = info.path;
    signal->emit(&event);
}

void ZCtrlFileList::toggleExpanded(ZListRow* row) {
    // The temporary RowInfo lives until openRow returns, so it outlasts the row, which setFolder
    // deletes.
    openRow(infoOf(row));
}

void ZCtrlFileList::openRow(const RowInfo& row) {
    Hold hold(this);
    switch (row.kind) {
    case ZFileListRow::kFile:
        // Selecting reports the file; a file opens no folder.
        selectRow(row.index);
        return;
    case ZFileListRow::kFolder:
    case ZFileListRow::kUpFolder:
    case ZFileListRow::kVolume:
        // setFolder itself never emits, so folderOpened goes out once, after the new rows are in
        // place. Its path is the copied target, as the row is gone.
        setFolder(row.target);
        break;
    default:
        return;
    }
    ZFileListEvent event;
    event.list = this;
    event.path = row.target;
    folderOpened.emit(&event);
}

// ---- Input

// The list's own click handling opens a row clicked in the icon column (toggleExpanded) and
// selects any other; it reads nothing of the row after the signals.

void ZCtrlFileList::mouseDoubleClick(ZMouseEvent& e) {
    ZListRow* under = rowAtY(e.localY);
    if (!under)
        return;
    // In the icon column the press before this one has opened the row already.
    if (e.localX < _indentation)
        return;
    Hold hold(this);
    // Taken before the click's signals, which may delete every row.
    const RowInfo row = infoOf(under);
    const unsigned listing = _listing;
    // Runs the list's single-click handling, so the second press selects and signals like an
    // ordinary click before the row opens.
    ZCtrlList::mouseDown(e);
    // A receiver of the click's signals that listed another folder has moved on already.
    if (listing == _listing)
        openRow(row);
}

int ZCtrlFileList::keyDown(ZKeyEvent& e) {
    // The key code is in bits 16 to 31 of the key value: 0x00120034 gives 0x12.
    const int code = (e.key >> 16) & 0xFFFF;
    if (code == kKeyBack) {
        if (ZFileListFolder::isBelowRoot(_folder, _rootPath)) {
            const std::string up = ZFileListFolder::parentFolder(_folder);
            // Skips the listing when the parent turns out to be the folder itself. Back is
            // consumed in any case, also at the root path, and since it calls setFolder directly
            // it emits no folderOpened, unlike Return on the ".." row.
            if (up != CPFolderInfo(_folder).nativePath())
                setFolder(up);
        }
        return 1;
    }
    if (code == kKeyReturn) {
        // Without a selection Return does nothing, but it is still consumed and does not reach the
        // base list.
        if (_selectedRow)
            openRow(infoOf(_selectedRow));
        return 1;
    }
    return ZCtrlList::keyDown(e);
}
