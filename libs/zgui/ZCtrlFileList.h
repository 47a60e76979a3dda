#pragma once

#include "CPFind.h"
#include "CPSignal.h"
#include "ZCtrlList.h"
#include "ZFileListRow.h"

#include <memory>
#include <string>

class ZGraphicBase;

// A folder browser: the rows of one folder (an up-folder row "..", the subfolders, then the
// files, each group sorted by name without regard to case), or the drives when no folder is
// set. Clicks, double clicks, Return and Back walk the folder tree, never above the root path.
// Which folders and files show is decided by two replaceable rules; each kind of row reports its
// selection through a signal of its own (argument: a ZFileListEvent*).
class ZCtrlFileList : public ZCtrlList {
public:
    explicit ZCtrlFileList(ZCtrlBase* parent = nullptr, const char* name = nullptr);
    // The rules' masks in new rules of the base kinds; no folder, root, rows, templates or
    // connections.
    ZCtrlFileList(const ZCtrlFileList& other);
    ZCtrlFileList& operator=(const ZCtrlFileList&) = delete;
    ~ZCtrlFileList() override;
    ZGUI_CLASS(ZCtrlFileList, ZCtrlList)

    void finishLoad() override;
    ZCtrlBase* clone() const override { return new ZCtrlFileList(*this); }
    // A click's selection, then the row under the point opens; in the icon column the press
    // before it has opened that row already, so the gesture opens one level.
    void mouseDoubleClick(ZMouseEvent& e) override;
    // Return opens the selected row; Back lists the folder above while below the root (from the
    // root folder "/", the drives); other keys as the list.
    int keyDown(ZKeyEvent& e) override;
    // The list's selection, then the signal of the row's kind.
    void rowSelected(ZListRow* row, int buttons) override;
    // Opens the row (the list's icon-column click): folders, "..", and drives list their folder
    // and emit folderOpened; a file row is selected (fileSelected) and opens nothing.
    void toggleExpanded(ZListRow* row) override;

    // Text: the drive's root folder, then its label in parentheses unless the two are equal.
    virtual void addVolumeRow(const CPVolumeInfo& volume);
    virtual void addUpFolderRow();
    // Nothing for an empty base name (".profile"); text: the base name; icon "TFile" + the
    // extension when the layout has one, else "TFile".
    virtual void addFileRow(const CPFileInfo& file);
    // Nothing for an empty base name (".git"), "." or ".."; text: the name; icon "TFolder" +
    // the extension when the layout has one, else "TFolder".
    virtual void addFolderRow(const CPFolderInfo& folder);

    // Lists the folder (empty: the drives) and clears the selection. Never emits.
    void setFolder(const std::string& path);
    const std::string& currentFolder() const { return _folder; }
    // Lists the folder again when the new root shows or drops its up-folder row.
    void setRootPath(const std::string& root);
    const std::string& rootPath() const { return _rootPath; }
    // The selected row's kind (ZFileListRow::Kind, -1 without a selection) and path.
    std::string selectedPath(int& kind) const;

    // The rules; the list owns them (a replaced rule is deleted; null lists nothing of its kind).
    CPFindRule* folderRule() const { return _folderRule.get(); }
    CPFindRule* fileRule() const { return _fileRule.get(); }
    void setFolderRule(CPFindRule* rule) {
        if (rule != _folderRule.get())
            _folderRule.reset(rule);
    }
    void setFileRule(CPFindRule* rule) {
        if (rule != _fileRule.get())
            _fileRule.reset(rule);
    }

    // Argument: a ZFileListEvent* (for folderOpened with buttons 0 and no name).
    CPSignal fileSelected;
    CPSignal folderSelected;
    CPSignal upFolderSelected;
    CPSignal volumeSelected;
    CPSignal folderOpened;

private:
    // What a row stands for, copied out of it so that nothing reads the row once a signal was
    // emitted (a receiver may list another folder and so delete every row).
    struct RowInfo {
        int index = -1;
        int kind = -1;
        std::string name;
        std::string path;   // as the selection signals report it
        std::string target; // the folder that opening the row lists
    };
    RowInfo infoOf(ZListRow* row) const;
    void rebuild(const std::string& path);
    void openRow(const RowInfo& row);
    ZGraphicBase* iconFor(const char* prefix, const std::string& extension, ZGraphicBase* fallback);
    void addTextAndIcon(ZListRow* row, const std::string& text, ZGraphicBase* icon);
    void releaseTemplates();

    std::string _folder;
    std::unique_ptr<CPFindRule> _folderRule;
    std::unique_ptr<CPFindRule> _fileRule;
    std::string _rootPath;
    ZGraphicBase* _folderTemplate = nullptr;
    ZGraphicBase* _upFolderTemplate = nullptr;
    ZGraphicBase* _fileTemplate = nullptr;
    ZGraphicBase* _volumeTemplate = nullptr;
    // Counts the listings, so that a click can tell whether a receiver listed another folder.
    unsigned _listing = 0;
};
